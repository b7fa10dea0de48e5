#include "ui/dialog_base.h"

#include "i18n/widget_texts.h"

#include <QEvent>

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

void TBaseDialog::EnsureLoaded()
{
    if (fLoaded)
        return;
    fLoaded = true;
    base_window::ApplyMessageFont(this);
    Localize();
    Colorize();
}

bool TBaseDialog::event(QEvent* event)
{
    // Polish comes once, before the first showing, when every control of the derived class exists.
    if (event->type() == QEvent::Polish)
        EnsureLoaded();
    return QDialog::event(event);
}

void TBaseDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && fLoaded)
        Localize();
    QDialog::changeEvent(event);
}
