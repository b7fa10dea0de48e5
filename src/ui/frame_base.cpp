/*
 * Gives frames their own translation entry point and an empty colouring hook.
 */
#include "ui/frame_base.h"

#include "i18n/widget_texts.h"

TBaseFrame::TBaseFrame(QWidget* parent)
    : QFrame(parent)
{
}

void TBaseFrame::Localize()
{
    LocalizeControls(this);
}
