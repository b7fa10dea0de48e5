// The dealer's main window end to end: the program's window logged on to the local dealing server
// as Petrov of SEVB, with the practice robot dealing for Volga (Smirnov) in the same process. The
// window fills, a call rings with its sound and corner window and is answered there, a confirmed
// deal reaches the blotter and the tickets, the layout survives a restart and an old one migrates,
// and closing with a talk running asks once.
#include "session_fixture.h"

#include "dealer/robot.h"
#include "settings/alert_window.h"
#include "settings/alerts.h"
#include "ticket/ticket.h"
#include "ui/blotter_view.h"
#include "ui/firms_view.h"
#include "ui/form_main_layout.h"
#include "ui/form_main_pages.h"
#include "ui/grid_layout.h"
#include "ui/screen_density_watch.h"
#include "ui/talks_view.h"
#include "ui/trades_view.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QTest>

namespace {

struct TRecordingSink : ISoundSink {
    QStringList Played;
    TPlayResult Play(const QString& aPath) override
    {
        Played << aPath;
        return psStarted;
    }
    void PlaySystemDefault() override {}
};

// Smirnov of Volga with the robot at the keys.
struct TRobot {
    TKoviChatManager Manager;
    TDealerRobot Robot{Manager, 120000};

    TRobot()
    {
        Manager.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
        Manager.OnIncomingCall = [this](TKoviChatManager*, TKoviChatTalk* talk) { Robot.IncomingCall(talk); };
    }
    ~TRobot() { Manager.Disconnect(); }
    bool LogOn(const TLocalServer& server)
    {
        Manager.ChatClient()->SetTransportTimings(QuickLocalTimings());
        Manager.DoConnect(QStringLiteral("127.0.0.1"), QString::number(server.UdpPort()), "SMIRNOV", "smirnov1");
        return TModalAnswer::WaitFor([&] { return Manager.IsConnected() && Manager.FirmsList().Count() > 0; });
    }
};

class TMainWindow : public TClientSession {
protected:
    void TearDown() override
    {
        Testers.clear();
        Robot.reset();
        TClientSession::TearDown();
    }

    TMainFormPages* Pages() const { return Form->Pages(); }
    TFirmsView* Firms() const { return Pages()->Firms(); }
    TTalksView* Talks() const { return Pages()->Talks(); }
    TBlotterView* Blotter() const { return Pages()->Blotter(); }
    TTradesView* Trades() const { return Pages()->Trades(); }

    // The window shown and logged on as Petrov, the robot logged on as Smirnov; every model of
    // the window under the model tester from the start.
    void LogOn(bool withRobot = true)
    {
        StartServer();
        if (withRobot) {
            Robot = std::make_unique<TRobot>();
            ASSERT_TRUE(Robot->LogOn(*Server));
        }
        LogOnAsPetrov();
        ShowMainForm();
        Form->Alerts()->SetSoundSink(&Sink);
        for (TGridView* grid : {static_cast<TGridView*>(Firms()), static_cast<TGridView*>(Talks()),
                                static_cast<TGridView*>(Blotter()), static_cast<TGridView*>(Trades())}) {
            Testers.push_back(std::make_unique<QAbstractItemModelTester>(
                grid->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
            Testers.push_back(std::make_unique<QAbstractItemModelTester>(
                grid->Proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
        ASSERT_TRUE(TModalAnswer::WaitFor(
            [&] { return Connected() && Answers.Pending() == 0 && Firms()->Model()->rowCount() > 0; }, 10000));
    }

    // The talk of Petrov's with this firm, or null.
    TKoviChatTalk* PetrovTalk() const
    {
        const auto& talks = Form->ChatManager()->ActiveTalks();
        return talks.empty() ? nullptr : talks.back().get();
    }

    // Petrov calls Volga with the hard word and waits for the robot's greeting.
    TKoviChatTalk* CallTheRobot()
    {
        TKoviChatManager* manager = Form->ChatManager();
        auto talk = std::make_unique<TKoviChatTalk>(manager, true);
        talk->SetCpFirm(manager->FindFirm("VOLGA"));
        talk->SetSubject(QStringLiteral("USD/RUB"));
        TKoviChatTalk* raw = talk.get();
        manager->MakeCall(std::move(talk), 1u << cfHardWord);
        if (!TModalAnswer::WaitFor([&] { return raw->State() == tsTalk && raw->HasWord(); }, 10000))
            return nullptr;
        return raw;
    }

    // Petrov's terms go ahead of the word, the robot agrees and hands the word back, Petrov
    // confirms: true once the robot's confirmation has come (the deal is then captured).
    bool ConfirmADeal(TKoviChatTalk* talk)
    {
        TKoviChatManager* manager = Form->ChatManager();
        talk->SetTicketIsChanging(true);
        TKoviChatTicket& ticket = *talk->Ticket();
        ticket.SetDealType(dtFX);
        ticket.SetSellBuy(sbBuy);
        ticket.SetItemValue(tiCurrency, QStringLiteral("USD"));
        ticket.SetItemValue(tiSum1, QStringLiteral("1000000"));
        ticket.SetItemValue(tiRate, QStringLiteral("92.50"));
        talk->SetNotSentText(QStringLiteral("here are my terms"));
        if (!manager->SendChatText(talk, sifGiveWord))
            return false;
        if (!TModalAnswer::WaitFor([&] { return talk->HasWord() && talk->CanSendMsg(); }, 10000))
            return false;
        talk->SetNotSentText(QStringLiteral("done"));
        return manager->SendChatText(talk, sifConfirm);
    }

    // Closes the window and waits until it has gone (the session ends first).
    void CloseAndWait()
    {
        Answers.Then(TModalAnswer::Press(QStringLiteral("Yes")));
        Form->close();
        ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !Form->isVisible(); }, 10000));
    }

    std::unique_ptr<TRobot> Robot;
    TRecordingSink Sink;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> Testers;
};

TEST_F(TMainWindow, LogonFillsTheViewsAndACallRingsAndIsAnsweredFromTheCornerWindow)
{
    LogOn();
    TKoviChatManager* manager = Form->ChatManager();
    EXPECT_EQ(Firms()->Model()->rowCount(), manager->FirmsList().Count());
    EXPECT_TRUE(Pages()->TestSystemLabel()->isVisible());
    EXPECT_TRUE(Pages()->CallsPageShown());
    EXPECT_TRUE(Blotter()->isVisible());
    EXPECT_FALSE(Trades()->isVisible());
    // The contacts' toolbar carries Online and Begin Negotiation.
    QStringList contactsTools;
    for (const QAction* action : Pages()->FirmsToolbar()->actions())
        contactsTools << action->objectName();
    EXPECT_EQ(contactsTools, (QStringList{QStringLiteral("OnlineFirmsAction"), QStringLiteral("MakeCallAction")}));
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Form->windowTitle().contains(QStringLiteral("SEVB")); }));

    // Volga calls: the call rings with its letter, the recorded sound and a corner window.
    auto call = std::make_unique<TKoviChatTalk>(&Robot->Manager, true);
    call->SetCpFirm(Robot->Manager.FindFirm("SEVB"));
    call->SetSubject(QStringLiteral("EUR/RUB"));
    TKoviChatTalk* theirs = call.get();
    Robot->Manager.MakeCall(std::move(call), 0);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Talks()->TalksModel()->rowCount() == 1; }));
    EXPECT_EQ(Talks()->TalksModel()->Row(0)->LastPhrase, QStringLiteral("[A] Incoming call"));
    EXPECT_EQ(Sink.Played, QStringList{QStringLiteral(":/sounds/INCOMINGCALL_SND.wav")});
    ASSERT_EQ(Form->AlertWindows()->Windows().size(), 1);
    // The ringing call is the focused row and so the current talk.
    TKoviChatTalk* mine = PetrovTalk();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(Form->CurrentTalk(), mine);

    QTest::mouseClick(
        Form->AlertWindows()->Windows().first()->findChild<QPushButton*>(QStringLiteral("AcceptButton")),
        Qt::LeftButton);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return mine->State() == tsTalk && theirs->State() == tsTalk; }));
    EXPECT_NE(Talks()->TalksModel()->Row(0)->Buttons, tbAnswerHangUp);
    EXPECT_EQ(Form->CurrentTalk(), mine);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Blotter()->Model()->rowCount() == 1; }));

    // Closing with the talk running asks once, ends the talk, and the window goes by itself.
    Answers.Then(TModalAnswer::Press(QStringLiteral("Yes")));
    const size_t seen = Answers.Seen().size();
    Form->close();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !Form->isVisible(); }, 10000));
    EXPECT_TRUE(manager->IsDisconnected());
    ASSERT_EQ(Answers.Seen().size(), seen + 1);
    EXPECT_EQ(Answers.Seen().back().Text,
              QStringLiteral("There are active talks (1). Are you sure you want to quit?"));
    EXPECT_TRUE(TModalAnswer::WaitFor([&] { return theirs->State() == tsIsFinished; }));
}

TEST_F(TMainWindow, AConfirmedDealReachesTheBlotterAndTheTickets)
{
    LogOn();
    TKoviChatTalk* talk = CallTheRobot();
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(Form->CurrentTalk(), talk) << "the outgoing call takes the focus";
    ASSERT_TRUE(ConfirmADeal(talk));

    // The robot confirms: the talk ends, the deal is captured and shows in both pages.
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Trades()->Model()->rowCount() == 1; }, 10000));
    TTradesModel* trades = Trades()->TradesModel();
    EXPECT_EQ(trades->data(trades->index(0, trades->ColumnOf(QStringLiteral("TradesViewStatusColumn"))),
                           Qt::DisplayRole)
                  .toString(),
              QStringLiteral("Extracted"));
    TBlotterModel* blotter = Blotter()->BlotterModel();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] {
        return blotter->rowCount() == 1 &&
               blotter->data(blotter->index(0, blotter->ColumnOf(QStringLiteral("BlotterViewTradesColumn"))),
                             Qt::DisplayRole)
                       .toString() == QStringLiteral("1");
    }));
    EXPECT_EQ(blotter->data(blotter->index(0, blotter->ColumnOf(QStringLiteral("BlotterViewTalkStateColumn"))),
                            Qt::DisplayRole)
                  .toString(),
              QStringLiteral("Deal"));
    EXPECT_TRUE(Form->Events()->CaptureErrors().isEmpty());

    // Moving the finished talk to the blotter takes its row away and the current talk with it.
    Form->MoveToBlotter(talk);
    EXPECT_EQ(Talks()->TalksModel()->rowCount(), 0);
    EXPECT_EQ(Form->CurrentTalk(), nullptr);

    // The keyboard's page keys switch the pages.
    Form->HandleFxtKeyabordKeyDown(dkNextWorkspace);
    EXPECT_FALSE(Pages()->CallsPageShown());
    Form->HandleFxtKeyabordKeyDown(dkPrevWorkspace);
    EXPECT_TRUE(Pages()->CallsPageShown());
}

// The text a grid shows in a cell of the row holding this object.
QString CellText(const TGridView* aGrid, const void* aObject, const char* aColumn)
{
    const TGridModel* model = aGrid->Model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data(KoviRole::Object).value<quintptr>() == quintptr(aObject) ||
            model->index(row, model->columnCount() - 1).data(Qt::DisplayRole).value<quintptr>() == quintptr(aObject))
            return model->index(row, model->ColumnOf(QString::fromLatin1(aColumn))).data(Qt::DisplayRole).toString();
    return QStringLiteral("<no row>");
}

TEST_F(TMainWindow, HeadersAndCellWordsFollowTheLanguageInANarrowWindow)
{
    LogOn();
    Form->resize(1000, 800);
    // A confirmed deal, a call from the robot answered and another left ringing.
    TKoviChatTalk* deal = CallTheRobot();
    ASSERT_NE(deal, nullptr);
    ASSERT_TRUE(ConfirmADeal(deal));
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Trades()->Model()->rowCount() == 1; }, 10000));
    const TKoviChatTrade* trade = Trades()->TradesModel()->TradeAt(0);
    // The robot calls twice: Petrov answers the first, the second rings.
    for (int i = 0; i < 2; ++i) {
        auto call = std::make_unique<TKoviChatTalk>(&Robot->Manager, true);
        call->SetCpFirm(Robot->Manager.FindFirm("SEVB"));
        call->SetSubject(QStringLiteral("EUR/RUB"));
        Robot->Manager.MakeCall(std::move(call), 0);
    }
    const auto ringingCalls = [&] {
        std::vector<TKoviChatTalk*> calls;
        for (const auto& talk : Form->ChatManager()->ActiveTalks())
            if (talk->State() == tsCall && talk->CallDirection() == dIncoming)
                calls.push_back(talk.get());
        return calls;
    };
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return ringingCalls().size() == 2; }));
    TKoviChatTalk* answered = ringingCalls().front();
    Form->ChatManager()->AcceptTalk(answered);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return answered->State() == tsTalk && Blotter()->Model()->rowCount() == 2; }));
    TKoviChatTalk* ringing = ringingCalls().front();
    struct TWords {
        const char* Language;
        const char* Contacts;
        const char* Deal;
        const char* Outgoing;
        const char* Talking;
        const char* Incoming;
        const char* Label;
        const char* Extracted;
        const char* FindExtracted;
    };
    const TWords languages[] = {
        {"Russian", "КОНТАКТЫ", "Сделка", "Исходящий вызов", "Переговоры...", "Входящий вызов", "[A] Входящий вызов",
         "Выгружен", "выгруж"},
        {"English", "CONTACTS", "Deal", "Outgoing call", "Negotiation...", "Incoming call", "[A] Incoming call", "Extracted",
         "extract"},
    };
    Trades()->Proxy()->SetFindDelay(0);
    for (const TWords& words : languages) {
        const QString language = QString::fromLatin1(words.Language);
        SettingsInstance().VisualOptions().SetLanguage(language);
        Form->ApplySettings();
        // The layouts settle in a few rounds of layout requests (slower on a busy machine); a cut
        // label or a folded button would stay so.
        const auto whole = [&] {
            for (const QLabel* label : Pages()->HeaderLabels())
                if (label->width() < label->sizeHint().width())
                    return false;
            for (const QToolBar* bar : {Pages()->FirmsToolbar(), Pages()->TalkToolbar()})
                for (QAction* action : bar->actions())
                    if (action->isVisible() && (!bar->widgetForAction(action)->isVisible() ||
                                                !bar->rect().contains(bar->widgetForAction(action)->geometry())))
                        return false;
            return true;
        };
        // The windows are translated from a posted language-change event.
        ASSERT_TRUE(TModalAnswer::WaitFor(
            [&] { return Pages()->HeaderLabels()[2]->text() == QString::fromUtf8(words.Contacts); }, 3000));
        TModalAnswer::WaitFor(whole, 3000);
        ASSERT_EQ(Form->width(), 1000);

        // Every header label shows its whole text; the toolbars beside them keep every button.
        for (const QLabel* label : Pages()->HeaderLabels()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << qPrintable(label->objectName()) << ' ' << words.Language;
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << qPrintable(label->objectName()) << ' ' << words.Language;
        }
        for (const QToolBar* bar : {Pages()->FirmsToolbar(), Pages()->TalkToolbar()}) {
            for (QAction* action : bar->actions()) {
                if (!action->isVisible())
                    continue;
                const QWidget* button = bar->widgetForAction(action);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible() && bar->rect().contains(button->geometry()))
                    << qPrintable(action->objectName()) << " folded away in " << words.Language;
            }
        }

        // The words the grids compose are the language's.
        const struct {
            const TGridView* Grid;
            const void* Row;
            const char* Column;
            const char* Expected;
        } cells[] = {
            {Blotter(), deal, "BlotterViewTalkStateColumn", words.Deal},
            {Blotter(), deal, "BlotterViewCallDirectionColumn", words.Outgoing},
            {Blotter(), answered, "BlotterViewTalkStateColumn", words.Talking},
            {Blotter(), answered, "BlotterViewCallDirectionColumn", words.Incoming},
            {Talks(), ringing, "TalksViewLastPhraseColumn", words.Label},
            {Trades(), trade, "TradesViewStatusColumn", words.Extracted},
        };
        for (const auto& cell : cells)
            EXPECT_EQ(CellText(cell.Grid, cell.Row, cell.Column), QString::fromUtf8(cell.Expected))
                << cell.Column << ' ' << words.Language;
        // And the find text finds them.
        Trades()->Proxy()->SetFindText(QString::fromUtf8(words.FindExtracted));
        EXPECT_EQ(Trades()->Proxy()->rowCount(), 1) << words.Language;
        Trades()->Proxy()->SetFindText(QString());
    }
}

TEST_F(TMainWindow, TheTalkIsRenderedAgainOnAScreenOfAnotherDensity)
{
    LogOn();
    ASSERT_NE(CallTheRobot(), nullptr);
    auto* transcript = Form->findChild<QTextEdit*>(QStringLiteral("TalkRichEdit"));
    ASSERT_NE(transcript, nullptr);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return transcript->toPlainText().contains(QStringLiteral("VOLGACB here")); }));
    TScreenDensityWatch::TDensity density = Form->DensityWatch()->Density();
    Form->DensityWatch()->SetProbe([&](const QWidget*) { return density; });
    // A mark that only a new rendering takes away.
    transcript->append(QStringLiteral("drawn at the old density"));
    const auto moveToScreen = [&](TScreenDensityWatch::TDensity to) {
        density = to;
        QEvent event(QEvent::ScreenChangeInternal);
        QCoreApplication::sendEvent(Form.get(), &event);
    };

    moveToScreen(density); // a screen like the last: nothing to draw again
    EXPECT_TRUE(transcript->toPlainText().contains(QStringLiteral("drawn at the old density")));
    moveToScreen({density.PixelRatio * 2, density.LogicalDpi});
    EXPECT_FALSE(transcript->toPlainText().contains(QStringLiteral("drawn at the old density")));
    EXPECT_TRUE(transcript->toPlainText().contains(QStringLiteral("VOLGACB here")));
}

int VisualIndex(const TGridView* aGrid, const char* aColumn)
{
    return aGrid->View()->horizontalHeader()->visualIndex(aGrid->Model()->ColumnOf(QString::fromLatin1(aColumn)));
}

bool Shown(const TGridView* aGrid, const char* aColumn)
{
    return !aGrid->View()->isColumnHidden(aGrid->Model()->ColumnOf(QString::fromLatin1(aColumn)));
}

TEST_F(TMainWindow, TheLayoutSurvivesARestart)
{
    LogOn(false);
    QHeaderView* header = Blotter()->View()->horizontalHeader();
    const int subject = Blotter()->Model()->ColumnOf(QStringLiteral("BlotterViewSubjColumn"));
    header->moveSection(header->visualIndex(subject), 0);
    Blotter()->View()->setColumnHidden(Blotter()->Model()->ColumnOf(QStringLiteral("BlotterViewEMailColumn")), true);
    header->resizeSection(Blotter()->Model()->ColumnOf(QStringLiteral("BlotterViewFirmColumn")), 177);
    Trades()->View()->sortByColumn(Trades()->Model()->ColumnOf(QStringLiteral("TradesViewEntryDateColumn")),
                                   Qt::AscendingOrder);
    SetPaneSize(Pages()->TalksSplitter(), 0, 313);
    CloseAndWait();

    // The program started again: a new data module, a new window.
    Form.reset();
    Module.reset();
    Module = std::make_unique<TChatDataModule>();
    Module->SetUpdateServer(QString());
    LogOnAsPetrov();
    ShowMainForm();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Connected() && Answers.Pending() == 0; }, 10000));
    EXPECT_EQ(VisualIndex(Blotter(), "BlotterViewSubjColumn"), 0);
    EXPECT_FALSE(Shown(Blotter(), "BlotterViewEMailColumn"));
    EXPECT_EQ(Blotter()->View()->horizontalHeader()->sectionSize(
                  Blotter()->Model()->ColumnOf(QStringLiteral("BlotterViewFirmColumn"))),
              177);
    EXPECT_EQ(Trades()->View()->horizontalHeader()->sortIndicatorSection(),
              Trades()->Model()->ColumnOf(QStringLiteral("TradesViewEntryDateColumn")));
    EXPECT_EQ(Trades()->View()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(Form->Layout()->FirmsPanelWidth(), 313);
}

TEST_F(TMainWindow, AnOldLayoutMigratesAndAnUnreadableOneGivesTheDesignedLayout)
{
    {
        // A blotter layout from before "Number of tickets", with the dealer's own order; a tickets
        // layout that is not a layout at all.
        TBlotterView designed;
        TGridLayout old = CaptureLayout(*designed.View(), *designed.Model(), true);
        old.Columns.removeIf([](const TGridLayout::TColumn& c) { return c.Name == u"BlotterViewTradesColumn"; });
        old.Columns.move(old.Columns.size() - 1, 0);
        QSettings store(QStringLiteral("KOVI"), QStringLiteral("Dealing"));
        SaveLayout(store, QStringLiteral("Interface/BlotterView"), old);
        store.setValue(QStringLiteral("Interface/TradesView/Layout"), QByteArray("\x01\x02 not a layout"));
    }
    LogOn(false);
    // The column the old layout did not know shows right after "Status", where it was designed,
    // even though the dealer moved another column to the front.
    const int status = VisualIndex(Blotter(), "BlotterViewTalkStateColumn");
    EXPECT_EQ(VisualIndex(Blotter(), "BlotterViewTradesColumn"), status + 1);
    EXPECT_TRUE(Shown(Blotter(), "BlotterViewTradesColumn"));
    TTradesView designedTrades;
    for (int i = 0; i < Trades()->Model()->columnCount(); ++i) {
        EXPECT_EQ(Trades()->View()->horizontalHeader()->visualIndex(i), i);
        EXPECT_EQ(Trades()->View()->isColumnHidden(i), designedTrades.View()->isColumnHidden(i));
    }

    // The factory layout comes back from the def_ files; one that was damaged meanwhile is kept
    // aside and the designed layout used.
    const QString file = Form->Layout()->DefaultFileName(QStringLiteral("Blotter"));
    ASSERT_TRUE(QFile::exists(file));
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("garbage\n");
    }
    Form->ReStoreDefInterfaceParams();
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".bad")));
    EXPECT_EQ(VisualIndex(Blotter(), "BlotterViewIDColumn"), 0);
    EXPECT_EQ(VisualIndex(Blotter(), "BlotterViewTradesColumn"), 3);
}

} // namespace
