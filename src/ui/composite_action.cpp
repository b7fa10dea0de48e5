/*
 * Mirrors the first applicable member action and forwards triggers to it; members are held by
 * QPointer, so deleted ones drop out.
 */
#include "ui/composite_action.h"

TCompositeAction::TCompositeAction(QObject* parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, &TCompositeAction::Execute);
}

void TCompositeAction::SetMembers(const QList<QAction*>& aMembers)
{
    fMembers.clear();
    for (QAction* member : aMembers)
        fMembers.append(member);
    Update();
}

QList<QAction*> TCompositeAction::Members() const
{
    QList<QAction*> members;
    // A member deleted since SetMembers reads as null here and is skipped.
    for (const QPointer<QAction>& member : fMembers)
        if (member)
            members.append(member);
    return members;
}

void TCompositeAction::Update()
{
    QAction* shown = nullptr;
    for (QAction* member : Members()) {
        if (!member->isVisible())
            continue;
        if (member->isEnabled()) {
            shown = member;
            break;
        }
        // A disabled visible member is kept only until an enabled one turns up later in the list.
        if (!shown)
            shown = member;
    }
    fCurrent = shown;
    if (!shown) {
        // The text and icon from the last shown member remain; only the enabled state changes.
        setEnabled(false);
        return;
    }
    setText(shown->text());
    setToolTip(shown->toolTip());
    setIcon(shown->icon());
    setCheckable(shown->isCheckable());
    setChecked(shown->isChecked());
    setEnabled(shown->isEnabled());
}

void TCompositeAction::Execute()
{
    // Refreshing first lets the state at the moment of the trigger decide, not the state at the
    // last pump.
    Update();
    if (fCurrent && fCurrent->isVisible() && fCurrent->isEnabled())
        fCurrent->trigger();
}
