/*
 * Tests TCompositeAction, which takes its member actions through SetMembers and, on Update,
 * mirrors one of them: the first enabled member, or else the first visible one shown disabled, or
 * none at all. The fixture puts the three members and the group under one owner QObject and counts
 * each member's triggered signal with a spy. The tests check that triggering the group runs only
 * the chosen member, that the choice is made again at trigger time, and that a deleted member
 * drops out of Members.
 */
#include "ui/composite_action.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Composite : ::testing::Test {
    QObject owner;
    QAction* confirm = new QAction("CONFIRM DEAL", &owner);
    QAction* revoke = new QAction("REVOKE", &owner);
    QAction* agreed = new QAction("ALL AGREED", &owner);
    TCompositeAction* group = new TCompositeAction(&owner);
    // The spies are declared after the actions because members are initialised in declaration
    // order, so the pointers they watch are already set.
    QSignalSpy confirmRuns{confirm, &QAction::triggered};
    QSignalSpy revokeRuns{revoke, &QAction::triggered};
    QSignalSpy agreedRuns{agreed, &QAction::triggered};

    Composite()
    {
        revoke->setToolTip("Revoke deal confirmation");
        group->SetMembers({confirm, revoke, agreed});
    }

    // Sets the members' enabled states in list order and then calls Update, because the tests read
    // the group's text and state as of the last pass.
    void Set(bool c, bool r, bool a)
    {
        confirm->setEnabled(c);
        revoke->setEnabled(r);
        agreed->setEnabled(a);
        group->Update();
    }
};

TEST_F(Composite, ShowsTheFirstEnabledMemberAndRunsOnlyIt)
{
    Set(false, true, true);
    EXPECT_EQ(group->Current(), revoke);
    EXPECT_EQ(group->text(), "REVOKE");
    EXPECT_EQ(group->toolTip(), "Revoke deal confirmation");
    EXPECT_TRUE(group->isEnabled());
    group->trigger();
    EXPECT_EQ(revokeRuns.count(), 1);
    EXPECT_EQ(confirmRuns.count() + agreedRuns.count(), 0);
}

TEST_F(Composite, WithNoneEnabledShowsTheFirstVisibleDisabled)
{
    // With confirm hidden and all three disabled, the first visible member, revoke, is mirrored
    // but disabled, and triggering the group runs none of them.
    confirm->setVisible(false);
    Set(false, false, false);
    EXPECT_EQ(group->text(), "REVOKE");
    EXPECT_FALSE(group->isEnabled());
    group->trigger();
    EXPECT_EQ(confirmRuns.count() + revokeRuns.count() + agreedRuns.count(), 0);

    revoke->setVisible(false);
    agreed->setVisible(false);
    group->Update();
    EXPECT_EQ(group->Current(), nullptr);
    EXPECT_FALSE(group->isEnabled());
}

TEST_F(Composite, TriggerFollowsTheStateAtThatMomentNotTheLastUpdate)
{
    Set(true, false, false);
    ASSERT_EQ(group->text(), "CONFIRM DEAL");
    // the state changed after the last pass: the member that applies now runs
    confirm->setEnabled(false);
    agreed->setEnabled(true);
    group->trigger();
    EXPECT_EQ(confirmRuns.count(), 0);
    EXPECT_EQ(agreedRuns.count(), 1);
    EXPECT_EQ(group->text(), "ALL AGREED");
}

TEST_F(Composite, AMemberThatIsGoneIsLeftOut)
{
    // confirm is destroyed while still a member; the test expects Members() to list only the two
    // that are still alive and the choice to skip the gone one.
    delete confirm;
    revoke->setEnabled(false);
    agreed->setEnabled(true);
    group->Update();
    EXPECT_EQ(group->Members(), (QList<QAction*>{revoke, agreed}));
    EXPECT_EQ(group->Current(), agreed);
}

} // namespace
