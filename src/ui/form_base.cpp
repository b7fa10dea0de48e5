/*
 * Localize fills the controls' texts from the class sections and then calls Localized. Every event
 * passes through fStart before QMainWindow handles it.
 */
#include "ui/form_base.h"

#include "i18n/widget_texts.h"

TBaseForm::TBaseForm(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
}

void TBaseForm::Localize()
{
    LocalizeControls(this, &TBaseForm::staticMetaObject);
    Localized();
}

void TBaseForm::Colorize()
{
    base_window::ColorizeWindow(this);
}

bool TBaseForm::event(QEvent* event)
{
    fStart.Watch(event);
    return QMainWindow::event(event);
}
