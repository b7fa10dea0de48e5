/*
 * Localize translates the controls and then calls the Localized hook, Colorize applies the scheme
 * colours, and every event reaches the start watcher before QDialog handles it.
 */
#include "ui/dialog_base.h"

#include "i18n/widget_texts.h"

TBaseDialog::TBaseDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

void TBaseDialog::Localize()
{
    LocalizeControls(this, &TBaseDialog::staticMetaObject);
    Localized();
}

void TBaseDialog::Colorize()
{
    base_window::ColorizeWindow(this);
}

bool TBaseDialog::event(QEvent* event)
{
    fStart.Watch(event);
    return QDialog::event(event);
}
