#pragma once
// An action that stands for the first applicable one of an ordered list of member actions: a
// button bound to it always shows the one command that applies now (CONFIRM, REVOKE or ALL AGREED;
// TRANSMIT, INTERRUPT or DECLINE) and runs it.
//
// Update() takes over the caption, hint, checked and enabled state of the first member that is
// visible and enabled; when none is enabled, of the first visible member (shown disabled); when
// none is visible the composite is disabled. Triggering it updates it first and then triggers that
// member only if it is visible and enabled at that moment. The members' own rules are updated by
// whoever owns them, before the composite (the update pump runs entries in the order added).

#include <QAction>
#include <QList>
#include <QPointer>

class TCompositeAction : public QAction {
    Q_OBJECT

public:
    explicit TCompositeAction(QObject* parent = nullptr);

    void SetMembers(const QList<QAction*>& aMembers);
    QList<QAction*> Members() const;
    // The member shown now, or null.
    QAction* Current() const { return fCurrent; }

    void Update();

private:
    void Execute();

    QList<QPointer<QAction>> fMembers;
    QPointer<QAction> fCurrent;
};
