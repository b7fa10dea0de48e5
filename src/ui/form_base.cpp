#include "ui/form_base.h"

#include "i18n/widget_texts.h"

#include <QEvent>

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

void TBaseForm::EnsureLoaded()
{
    if (fLoaded)
        return;
    fLoaded = true;
    base_window::ApplyMessageFont(this);
    Localize();
    Colorize();
}

bool TBaseForm::event(QEvent* event)
{
    // Polish comes once, before the first showing, when every control of the derived class exists.
    if (event->type() == QEvent::Polish)
        EnsureLoaded();
    return QMainWindow::event(event);
}

void TBaseForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && fLoaded)
        Localize();
    QMainWindow::changeEvent(event);
}
