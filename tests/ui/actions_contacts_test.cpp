// The contacts actions over Petrov's firm list from the local dealing server (VOLGA online, KOVI
// offline), on a contacts grid filled the way the window fills it.
#include "core/two_firms_fixture.h"

#include "ui/actions_contacts.h"
#include "ui/firms_view.h"

#include <QAction>
#include <QKeyEvent>
#include <QTest>

namespace {

// Fills the firms grid from Petrov's firm list after logon, then builds the contacts actions over
// it, recording in Opened the firm ID each new-call dialog would open for.
struct ContactsActions : TTwoFirms {
    TFirmsView View;
    std::unique_ptr<TContactsActions> Actions;
    QStringList Opened;

    void SetUp() override
    {
        TTwoFirms::SetUp();
        // Waits until VOLGA is online, since the enabled cases below need one online firm.
        ASSERT_TRUE(PumpUntil([&] { return Petrov.Manager.FindFirm("VOLGA")->Online(); }, 5000));
        TKoviChatFirmList& firms = Petrov.Manager.FirmsList();
        // Row i of the grid is firm i of the manager's list; Index() below depends on that match.
        View.FirmsModel()->BeginUpdate(firms.Count());
        for (int i = 0; i < firms.Count(); ++i) {
            const TKoviChatFirm* firm = firms.Find(i);
            View.FirmsModel()->SetFirmInfo(i, {firm->Online(), false, firm->FirmID(), firm->FirmName(),
                                               firm->ShortName()});
        }
        View.FirmsModel()->EndUpdate();
        Actions = std::make_unique<TContactsActions>(&Petrov.Manager, &View, nullptr);
        // The opener only records the ID, so the tests can count how many dialogs would have
        // opened.
        Actions->SetNewCallOpener([this](const QString& id) { Opened << id; });
    }
    // The firm's index in Petrov's list, which is also its source row in the grid.
    int Index(const char* id) const { return Petrov.Manager.FindFirm(id)->Index(); }
    int VisibleRows() const { return View.Proxy()->rowCount(); }
};

TEST_F(ContactsActions, BeginNegotiationOpensTheDialogLaterForAFocusedFirmThatIsOnline)
{
    const int count = Petrov.Manager.FirmsList().Count();
    struct TCase {
        const char* Name;
        int Row;
        bool Enabled;
    };
    // Row -1 and row count (one past the last firm) stand for no focused firm and a row beyond the
    // list; both are disabled, as is the offline KOVI.
    for (const TCase& c : {TCase{"online", Index("VOLGA"), true}, TCase{"offline", Index("KOVI"), false},
                           TCase{"no row", -1, false}, TCase{"past the list", count, false}})
        EXPECT_EQ(contacts_rules::CanBeginNegotiation(&Petrov.Manager, c.Row), c.Enabled) << c.Name;
    EXPECT_FALSE(contacts_rules::CanBeginNegotiation(nullptr, 0));

    ASSERT_TRUE(View.FocusSourceRow(Index("KOVI")));
    Actions->Update();
    EXPECT_FALSE(Actions->MakeCallAction()->isEnabled());
    Actions->BeginNegotiation(); // a stale key: the effect asks again
    ASSERT_TRUE(View.FocusSourceRow(Index("VOLGA")));
    Actions->Update();
    EXPECT_TRUE(Actions->MakeCallAction()->isEnabled());
    Actions->MakeCallAction()->trigger();
    // The dialog opens later from the event loop, not from inside the trigger.
    EXPECT_TRUE(Opened.isEmpty()) << "never from inside the click";
    QTest::keyClick(View.View(), Qt::Key_Return); // the grid's Enter
    // The Enter key on the grid starts a negotiation as the button does, which makes the second
    // "VOLGA".
    PumpUntil([&] { return Opened.size() == 2; }, 1000);
    EXPECT_EQ(Opened, QStringList({"VOLGA", "VOLGA"}));

    // The firm's status changed between the click and the dialog (as the manager sets it when
    // the status arrives): nothing opens.
    Actions->BeginNegotiation();
    // VOLGA goes offline after the request and before the event loop runs it.
    Petrov.Manager.FindFirm("VOLGA")->SetOnline(false);
    // Pumps for the whole 100 ms so a deferred opener has its chance to run.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Opened.size(), 2);
}

TEST_F(ContactsActions, TheOnlineFilterTogglesTheStatusConditionWhileConnected)
{
    // The row count with no filter, to compare against once the filter is on.
    const int all = VisibleRows();
    Actions->Update();
    EXPECT_TRUE(Actions->OnlineFirmsAction()->isEnabled());
    EXPECT_FALSE(Actions->OnlineFirmsAction()->isChecked());

    Actions->OnlineFirmsAction()->trigger();
    EXPECT_TRUE(View.Proxy()->HasColumnCondition(fcOnline));
    EXPECT_TRUE(Actions->OnlineFirmsAction()->isChecked());
    EXPECT_LT(VisibleRows(), all);
    // Each visible row, mapped back to its source row, must be an online firm.
    for (int row = 0; row < VisibleRows(); ++row)
        EXPECT_TRUE(View.FirmsModel()->Row(View.Proxy()->mapToSource(View.Proxy()->index(row, 0)).row())->Online);

    Actions->OnlineFirmsAction()->trigger();
    EXPECT_FALSE(View.Proxy()->HasColumnCondition(fcOnline));
    EXPECT_FALSE(Actions->OnlineFirmsAction()->isChecked());
    EXPECT_EQ(VisibleRows(), all);

    // Disconnected: offered no more and shown unchecked, though the grid keeps its filter.
    Actions->OnlineFirmsAction()->trigger();
    Petrov.Manager.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return Petrov.Manager.IsDisconnected(); }, 5000));
    Actions->Update();
    EXPECT_FALSE(Actions->OnlineFirmsAction()->isEnabled());
    EXPECT_FALSE(Actions->OnlineFirmsAction()->isChecked());
    // The action is disabled, but a direct call still must not take the condition off the grid.
    Actions->ToggleOnlineFilter(); // a stale click
    EXPECT_TRUE(View.Proxy()->HasColumnCondition(fcOnline));
}

} // namespace
