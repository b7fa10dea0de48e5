// The talk panel on two dealers negotiating through the local dealing server: each dealer has a real
// panel (offscreen), wired to his manager's talk events as the main window wires it, and is driven
// by keys and clicks; question and warning boxes are answered as they open.
#include "core/two_firms_fixture.h"

#include "i18n/translate.h"
#include "settings/settings.h"
#include "talk/abbreviations.h"
#include "talk/color_values.h"
#include "support/modal_answer.h"
#include "ticket/frame_ticket.h"
#include "ticket/ticket.h"
#include "ui/actions_deal.h"
#include "ui/actions_talk.h"
#include "ui/composite_action.h"
#include "ui/phrase_input.h"
#include "ui/talk_panel.h"
#include "ui/talk_view.h"
#include "ui/template_list.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <memory>

namespace {

// Records by name, in calls, each request the panel makes of its toolbar window. It reports no
// accept command in progress and no focused talk, and does nothing when asked to start one or to
// disable the command line.
struct TToolbar : ITalkToolbarWindow {
    QStringList calls;
    void Contact() override { calls << "contact"; }
    void PassAbbrKey() override { calls << "abbr"; }
    void MoveToBlotter(TKoviChatTalk*) override { calls << "blotter"; }
    void ShowPrintPreview() override { calls << "preview"; }
    bool AcceptCommandActive() override { return false; }
    void StartAcceptCommand() override {}
    void DisableCommandLine() override {}
    TKoviChatTalk* FocusedTalk() override { return nullptr; }
};

// A dealer's panel, fed by his manager's talk events as the main window feeds it.
struct TDesk {
    // Declared before panel, so it is destroyed after the panel that was given it by reference.
    TToolbar bar;
    // Held by pointer so a desk can exist before its talk does and TearDown can destroy the panel
    // early; the manager handlers test it for null.
    std::unique_ptr<TTalkPanel> panel;

    // Builds, sizes and shows the panel on the talk, then sets both of the manager's talk
    // handlers, replacing any handlers it had. Each handler ignores talks other than the one the
    // panel shows.
    void Open(TKoviChatManager& manager, TKoviChatTalk* talk)
    {
        panel = std::make_unique<TTalkPanel>(&manager, bar);
        panel->resize(900, 560);
        panel->show();
        panel->SetTalk(talk);
        manager.OnNewTalkItem = [this](TKoviChatManager*, TKoviChatTalk* t) {
            if (!panel || t != panel->Talk())
                return;
            TTalkItemType type;
            QDateTime when;
            // The newest item is the last one, so index count - 1 is read and appended rather than
            // the whole transcript being rendered again.
            const QString text = t->GetTalkItem(t->GetTalkItemsCount() - 1, type, when);
            panel->AppendTalkItem(text, type, when);
            // The phrase box is compared with the talk's not-delivered text; the first test relies
            // on this to see the sender's box empty after delivery.
            panel->ClearPhraseIfEqual(t->NotDeliveredText());
        };
        manager.OnTalkChanged = [this](TKoviChatManager*, TKoviChatTalk* t, TTalkNotification n) {
            if (!panel || t != panel->Talk())
                return;
            // A ticket change reloads only the ticket frame, and a refine renders the whole
            // transcript again. Any notification for this talk then refreshes whether the ticket
            // frame is enabled.
            if (n == tnTicketChanged)
                panel->ReloadTicket();
            else if (n == tnTalkRefine)
                panel->RenderTalk();
            panel->UpdateTicketFrameEnabled();
        };
    }
    // Makes the panel the application's active window and focuses the phrase box, so keys sent by
    // QTest, including window shortcuts such as a standard phrase's Ctrl+F2, land where the
    // dealer's would.
    void Activate()
    {
        panel->activateWindow();
        QApplication::setActiveWindow(panel.get());
        panel->PhraseEdit()->setFocus();
    }
    // Looks up a tool button by object name; it is null when there is none, which the tests assert
    // against.
    QToolButton* Button(const char* name) const { return panel->findChild<QToolButton*>(QLatin1String(name)); }
    // One string per block of the transcript document, which is how the tests read what a dealer
    // sees line by line.
    QStringList Lines() const
    {
        QStringList lines;
        for (QTextBlock b = panel->TalkView()->document()->begin(); b.isValid(); b = b.next())
            lines << b.text();
        return lines;
    }
    QString Phrase() const { return panel->PhraseEdit()->toPlainText(); }
};

// Before each test Petrov has called and Smirnov has answered, and each dealer's panel is open on
// his own side's talk object.
struct TalkPanel : TTwoFirms {
    TKoviChatTalk* mine = nullptr;   // Petrov's, he called
    TKoviChatTalk* theirs = nullptr; // Smirnov's, he answered and holds the word
    TDesk petrov;
    TDesk smirnov;

    // Petrov's call, answered by Smirnov
    virtual TKoviChatTalk* Start() { return Answered(); }

    // Start is virtual so a derived fixture can place another kind of call; a null talk fails the
    // assertion and returns from SetUp. The panels open only after Smirnov holds the word,
    // Petrov's word field is clear and no command awaits confirmation, so their first render is of
    // a stable talk.
    void SetUp() override
    {
        TTwoFirms::SetUp();
        mine = Start();
        ASSERT_NE(mine, nullptr);
        theirs = Smirnov.Incoming;
        ASSERT_TRUE(PumpUntil([&] { return theirs->HasWord() && !mine->HasWordField(); }, 5000));
        // WaitSettled runs here before any panel exists, so its Update call is skipped.
        ASSERT_TRUE(WaitSettled());
        petrov.Open(Petrov.Manager, mine);
        smirnov.Open(Smirnov.Manager, theirs);
        Update();
    }
    void TearDown() override
    {
        // the panels go before the managers that own their talks
        petrov.panel.reset();
        smirnov.panel.reset();
        // The handlers capture the desks; clearing them keeps any later talk event of the managers
        // from reaching a desk whose panel is gone or that is itself destroyed.
        Petrov.Manager.OnNewTalkItem = nullptr;
        Smirnov.Manager.OnNewTalkItem = nullptr;
        Petrov.Manager.OnTalkChanged = nullptr;
        Smirnov.Manager.OnTalkChanged = nullptr;
    }
    // The talk handlers in TDesk refresh only the ticket frame's enabled state, so button captions
    // and enabled states are read after this call.
    void Update()
    {
        petrov.panel->UpdateActions();
        smirnov.panel->UpdateActions();
    }
    // A talk is settled when neither side has a command waiting for the other's confirmation.
    bool Settled() const { return mine->CommandToConfirm().empty() && theirs->CommandToConfirm().empty(); }
    bool WaitSettled()
    {
        // Polls for up to 5000 ms. The actions are refreshed before the result is returned, so
        // callers can assert on it and then read current captions.
        const bool ok = PumpUntil([&] { return Settled(); }, 5000);
        if (petrov.panel)
            Update();
        return ok;
    }
};

TEST_F(TalkPanel, TheTranscriptRendersAndFollowsThePhrasesTypedAndSentWithEnter)
{
    const QStringList shown = petrov.Lines();
    ASSERT_GE(shown.size(), 3);
    EXPECT_TRUE(shown.join('\n').contains("Transaction ID")) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains("USD/RUB")) << shown.join('\n').toStdString();

    // Smirnov types a phrase and sends it with Enter; it reaches Petrov's transcript, and
    // Smirnov's box empties once it is delivered
    smirnov.Activate();
    QTest::keyClicks(smirnov.panel->PhraseEdit(), "good morning");
    EXPECT_EQ(smirnov.Phrase(), "good morning");
    QTest::keyClick(smirnov.panel->PhraseEdit(), Qt::Key_Return);
    // Delivery goes through the server asynchronously, so events are pumped until the line
    // appears.
    ASSERT_TRUE(PumpUntil([&] { return petrov.Lines().last().contains("good morning"); }, 5000))
        << petrov.Lines().join('\n').toStdString();
    // The box is emptied from the new-item handler, so the check waits for the talk to settle
    // first.
    ASSERT_TRUE(WaitSettled());
    EXPECT_EQ(smirnov.Phrase(), "");
    EXPECT_TRUE(smirnov.Lines().last().contains("good morning"));

    // the whole text again gives the same lines
    const QStringList before = petrov.Lines();
    // Rendering from scratch must give the same blocks as the item-by-item appends that built the
    // transcript.
    petrov.panel->RenderTalk();
    EXPECT_EQ(petrov.Lines(), before);
}

TEST_F(TalkPanel, TheSettingsAbbreviationsExpandBeforeEnterSends)
{
    // The settings' abbreviations are shared by every test in the process, so a copy is kept and
    // put back at the end.
    const TAbbreviations kept = SettingsInstance().Abbreviations();
    SettingsInstance().Abbreviations().Add("gmx", "GOOD MORNING");
    smirnov.Activate();
    QTest::keyClicks(smirnov.panel->PhraseEdit(), "{gmx");
    QTest::keyClick(smirnov.panel->PhraseEdit(), Qt::Key_Return); // expands, then sends
    ASSERT_TRUE(PumpUntil([&] { return !petrov.Lines().isEmpty() && petrov.Lines().last().endsWith("GOOD MORNING"); },
                          5000))
        << petrov.Lines().join('\n').toStdString();
    // No transcript line holds the typed abbreviation, so the expansion happened before sending,
    // not on display.
    EXPECT_FALSE(petrov.Lines().join('\n').contains("gmx"));
    SettingsInstance().Abbreviations() = kept;
}

TEST_F(TalkPanel, PhrasesTakeTheFontsOfTheTalksWordMode)
{
    // soft word: the phrase font of the soft-word style; incoming and outgoing told apart by colour
    ASSERT_FALSE(mine->HardWord());
    smirnov.Activate();
    QTest::keyClicks(smirnov.panel->PhraseEdit(), "hello");
    QTest::keyClick(smirnov.panel->PhraseEdit(), Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return petrov.Lines().last().contains("hello"); }, 5000));
    ASSERT_TRUE(WaitSettled());
    // Reads the character format of the first fragment of the newest transcript block, which holds
    // the phrase just received or sent.
    const auto lastFormat = [](const TDesk& desk) {
        QTextBlock block = desk.panel->TalkView()->document()->lastBlock();
        return block.begin().fragment().charFormat();
    };
    // The expected fonts come from the same settings the panel reads, for the soft (false) and
    // hard (true) word styles.
    const TTalkFonts soft = TTalkView::FontsOf(TTalkView::StyleOf(SettingsInstance(), false), false);
    const TTalkFonts hard = TTalkView::FontsOf(TTalkView::StyleOf(SettingsInstance(), true), false);
    // If both styles had the same pixel size, the next check could not tell which style the panel
    // used.
    ASSERT_NE(soft.InFont.font().pixelSize(), hard.InFont.font().pixelSize());
    // Petrov receives the phrase, so his transcript uses the incoming font; Smirnov's copy of his
    // own phrase uses the outgoing colour.
    EXPECT_EQ(lastFormat(petrov).font().pixelSize(), soft.InFont.font().pixelSize());
    EXPECT_EQ(lastFormat(petrov).foreground().color(), soft.InFont.foreground().color());
    EXPECT_EQ(lastFormat(smirnov).foreground().color(), soft.OutFont.foreground().color());
    EXPECT_NE(soft.InFont.foreground().color(), soft.OutFont.foreground().color());
}

TEST_F(TalkPanel, TheCompositeButtonsShowTheOneCommandThatAppliesAndRunIt)
{
    QToolButton* petrovWord = petrov.Button("GiveWordBtn");
    QToolButton* smirnovWord = smirnov.Button("GiveWordBtn");
    QToolButton* petrovConfirm = petrov.Button("ConfirmButton");
    ASSERT_TRUE(petrovWord && smirnovWord && petrovConfirm);
    // Smirnov starts with the word, so his word button offers Transmit, Petrov's offers Interrupt,
    // and Petrov may not confirm yet.
    EXPECT_EQ(petrovWord->text(), "Interrupt");
    EXPECT_EQ(smirnovWord->text(), "Transmit");
    EXPECT_EQ(petrovConfirm->text(), "CONFIRM DEAL");
    EXPECT_FALSE(petrovConfirm->isEnabled()); // not without the word

    smirnov.Activate();
    QTest::keyClicks(smirnov.panel->PhraseEdit(), "your turn");
    // Transmit sends the typed phrase and hands over the word; afterwards the two captions swap
    // and Petrov can confirm.
    QTest::mouseClick(smirnovWord, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return mine->HasWord(); }, 5000));
    ASSERT_TRUE(WaitSettled());
    EXPECT_TRUE(petrov.Lines().join('\n').contains("your turn"));
    EXPECT_EQ(petrovWord->text(), "Transmit");
    EXPECT_EQ(smirnovWord->text(), "Interrupt");
    EXPECT_TRUE(petrovConfirm->isEnabled());
}

TEST_F(TalkPanel, NumpadEnterTransmitsWithThePhrase)
{
    smirnov.Activate();
    QTest::keyClicks(smirnov.panel->PhraseEdit(), "over to you");
    // Return only sends. Numpad Enter, with the keypad modifier a real keypad sets, sends the
    // phrase and hands over the word, so Smirnov no longer holds it.
    QTest::keyClick(smirnov.panel->PhraseEdit(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([&] { return mine->HasWord(); }, 5000));
    ASSERT_TRUE(WaitSettled());
    EXPECT_TRUE(petrov.Lines().join('\n').contains("over to you"));
    EXPECT_FALSE(theirs->HasWord());
}

TEST_F(TalkPanel, StandardPhrasesComeFromTheMenuBuiltAsItOpensAndByTheirKeys)
{
    // The template list is a process-wide instance, so its items are saved and restored around the
    // test.
    const std::vector<TTemplate> kept = TTemplateList::Instance().Items();
    TTemplateList::Instance().Assign({{"hello there", 0}});
    smirnov.Activate();
    // Built once here; the popup below shows the same menu picking up a changed list without being
    // built again.
    QMenu* menu = smirnov.panel->BuildPhraseMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    // The only phrase has no shortcut, so it takes the first number, &0.
    EXPECT_EQ(menu->actions()[0]->text(), "&0. hello there");

    // the list changes: the menu shows the new one when it opens, and the key works with it closed
    TTemplateList::Instance().Assign({{"good & cheap", 0}, {"see you\r", 0x4071 /* Ctrl+F2 */}});
    // Popping the menu up rebuilds its actions from the current list: there are two phrases now,
    // and the first one's '&' is doubled in its caption.
    menu->popup(smirnov.panel->mapToGlobal(QPoint(10, 10)));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "&0. good && cheap");
    // Triggering inserts the phrase as written plus a LF, since it has no CR, and sends nothing.
    menu->actions()[0]->trigger();
    // The menu is hidden before Ctrl+F2 is pressed, so the key works through the panel's own
    // shortcut rather than through an open menu.
    menu->hide();
    EXPECT_EQ(smirnov.Phrase(), "good & cheap\n");
    QTest::keyClick(smirnov.panel->PhraseEdit(), Qt::Key_F2, Qt::ControlModifier);
    // the phrase's CR is an Enter: what was typed is sent
    ASSERT_TRUE(PumpUntil([&] { return petrov.Lines().last().contains("see you"); }, 5000))
        << petrov.Lines().join('\n').toStdString();
    // The phrase inserted from the menu was still in the box, so it reaches Petrov together with
    // the keyed one.
    EXPECT_TRUE(petrov.Lines().join('\n').contains("good & cheap"));
    TTemplateList::Instance().Assign(kept);
}

TEST_F(TalkPanel, LeavingATalkKeepsItsPhraseAndSavesWhatTheDealerMayHaveEdited)
{
    // Types into a ticket-frame field found by object name, after checking that it exists and is
    // enabled.
    const auto type = [](TDesk& desk, const char* name, const QString& text) {
        auto* edit = desk.panel->TicketFrame()->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(edit, nullptr) << name;
        ASSERT_TRUE(edit->isEnabled()) << name;
        edit->setFocus();
        QTest::keyClicks(edit, text);
    };
    // Petrov (no word): the phrase and the private comment; Smirnov (the word): a ticket comment too
    petrov.Activate();
    QTest::keyClicks(petrov.panel->PhraseEdit(), "draft");
    type(petrov, "PrivateComMemo", "my note");
    smirnov.Activate();
    type(smirnov, "Comment1Edit", "for the back office");
    type(smirnov, "PrivateComMemo", "theirs");
    // Leaving the talk writes the frame's edits into the ticket: the ticket comment into tiCom1
    // and the private comment into tiPrivateCom.
    smirnov.panel->SetTalk(nullptr);
    EXPECT_EQ(theirs->Ticket()->ItemValue(tiCom1), "for the back office");
    EXPECT_EQ(theirs->Ticket()->ItemValue(tiPrivateCom), "theirs");

    // Petrov's box text is kept on the talk as not-sent text and the box is emptied; his private
    // comment also goes to the talk's comments file.
    petrov.panel->SetTalk(nullptr);
    EXPECT_EQ(mine->NotSentText(), "draft");
    EXPECT_EQ(mine->Ticket()->ItemValue(tiPrivateCom), "my note");
    EXPECT_TRUE(mine->Ticket()->ItemValue(tiCom1).isEmpty());
    QFile file(mine->CommentsFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("my note"));
    EXPECT_EQ(petrov.Phrase(), "");

    // Coming back to the talk restores both the draft phrase and the private comment from it.
    petrov.panel->SetTalk(mine);
    EXPECT_EQ(petrov.Phrase(), "draft");
    EXPECT_EQ(petrov.panel->TicketFrame()->PrivateComment(), "my note");
}

TEST_F(TalkPanel, APrivateCommentThatCannotBeWrittenIsShownAndTheTalkIsLeftAnyway)
{
    QFile::remove(mine->CommentsFileName()); // an earlier test's talk of that number
    // a character the comment file's code page lacks
    auto* memo = petrov.panel->TicketFrame()->findChild<QPlainTextEdit*>("PrivateComMemo");
    ASSERT_NE(memo, nullptr);
    memo->setFocus();
    QTest::keyClicks(memo, "kept ");
    memo->insertPlainText(QString::fromUtf8("\u4e2d"));
    // The warning about the comment is answered with Close as soon as it opens.
    TModalAnswer answers;
    answers.Then(TModalAnswer::Press("Close"));
    petrov.panel->SetTalk(nullptr);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_TRUE(answers.Seen()[0].Text.contains(QString::fromUtf8("\u4e2d"))) << answers.Seen()[0].Text.toStdString();
    EXPECT_EQ(petrov.panel->Talk(), nullptr);
    EXPECT_EQ(mine->Ticket()->ItemValue(tiPrivateCom), QString::fromUtf8("kept \u4e2d"));
    // The file was removed at the start, so its absence shows that leaving the talk wrote nothing,
    // while the ticket still holds the whole comment.
    EXPECT_FALSE(QFile::exists(mine->CommentsFileName()));
}

TEST_F(TalkPanel, CaptionsFollowTheLanguage)
{
    // the language sources built into the program
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    FreeTranslator();
    Translator().SetLanguage(QStringLiteral("Russian"));
    // Localize and UpdateActions are both called after each switch, so texts set either way are
    // checked in the new language.
    smirnov.panel->Localize();
    smirnov.panel->UpdateActions();
    EXPECT_EQ(smirnov.Button("GiveWordBtn")->text(), QString::fromUtf8("Передать"));
    EXPECT_EQ(smirnov.Button("ConfirmButton")->text(), QString::fromUtf8("ПОДТВЕРДИТЬ СДЕЛКУ"));
    EXPECT_EQ(smirnov.panel->TalkActions()->Action("EndTalkAction")->text(), QString::fromUtf8("КОНЕЦ"));
    // English is set again because the other tests read English captions.
    Translator().SetLanguage(QStringLiteral("English"));
    smirnov.panel->Localize();
    smirnov.panel->UpdateActions();
    EXPECT_EQ(smirnov.Button("GiveWordBtn")->text(), "Transmit");
    EXPECT_EQ(smirnov.panel->TalkActions()->Action("EndTalkAction")->text(), "END");
}

// A hard-word call: only the holder of the word types, in capitals, in the hard-word fonts.
struct TalkPanelHardWord : TalkPanel {
    // Places a hard-word call instead of the base fixture's call. The talk is created as hard
    // (true), and ownership moves to Petrov's manager with the hard-word call flag, so the raw
    // pointer kept beforehand is the handle returned. Each wait of up to 5000 ms returns null on
    // timeout, which SetUp's assertion reports.
    TKoviChatTalk* Start() override
    {
        auto talk = std::make_unique<TKoviChatTalk>(&Petrov.Manager, true);
        talk->SetCpFirm(Petrov.Manager.FindFirm("VOLGA"));
        talk->SetSubject("EUR/RUB");
        TKoviChatTalk* raw = talk.get();
        Petrov.Manager.MakeCall(std::move(talk), 1u << cfHardWord);
        if (!PumpUntil([&] { return Smirnov.Incoming != nullptr; }, 5000))
            return nullptr;
        Smirnov.Manager.AcceptTalk(Smirnov.Incoming);
        // The talk must be in tsTalk and able to send before the panels open.
        if (!PumpUntil([&] { return raw->State() == tsTalk && raw->CanSendMsg(); }, 5000))
            return nullptr;
        return raw;
    }
};

TEST_F(TalkPanelHardWord, OnlyTheHolderOfTheWordTypesInTheHardWordStyle)
{
    ASSERT_TRUE(mine->HardWord());
    // Petrov without the word: the box is read-only in the scheme's colour, keys are swallowed
    QPlainTextEdit* box = petrov.panel->PhraseEdit();
    // Without the word, the box is read-only, and both it and the transcript take the scheme's
    // disabled background.
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->palette().color(QPalette::Base), ColorOf("DisabledEditBackground"));
    EXPECT_EQ(petrov.panel->TalkView()->palette().color(QPalette::Base), ColorOf("DisabledEditBackground"));
    petrov.Activate();
    QTest::keyClicks(box, "abc");
    EXPECT_EQ(petrov.Phrase(), "");

    // Smirnov types in capitals and sends; Petrov reads it in the hard-word phrase font
    EXPECT_FALSE(smirnov.panel->PhraseEdit()->isReadOnly());
    // The holder's box keeps the application's normal base colour.
    EXPECT_EQ(smirnov.panel->PhraseEdit()->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Base));
    smirnov.Activate();
    QTest::keyClicks(smirnov.panel->PhraseEdit(), "buy 5");
    // Lower-case keys come out as capitals in a hard-word box.
    EXPECT_EQ(smirnov.Phrase(), "BUY 5");
    QTest::keyClick(smirnov.panel->PhraseEdit(), Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return petrov.Lines().last().contains("BUY 5"); }, 5000));
    const TTalkFonts hard = TTalkView::FontsOf(TTalkView::StyleOf(SettingsInstance(), true), false);
    const QTextCharFormat shown = petrov.panel->TalkView()->document()->lastBlock().begin().fragment().charFormat();
    EXPECT_EQ(shown.font().pixelSize(), hard.InFont.font().pixelSize());
    EXPECT_EQ(shown.font().family(), hard.InFont.font().family());
}

// Petrov holds the word, has sent his terms and confirmed; Smirnov's ticket panel shows them.
struct TalkPanelConfirmed : TalkPanel {
    TModalAnswer answers;

    // HasFatalFailure is checked because a failed assertion in the base SetUp returns only from
    // that function.
    void SetUp() override
    {
        TalkPanel::SetUp();
        if (HasFatalFailure())
            return;
        // Smirnov hands the word to Petrov, who fills an FX buy of 1000000 USD at 92.5 on his own
        // ticket and reloads his frame to show it.
        smirnov.panel->DealActions()->Transmit();
        ASSERT_TRUE(PumpUntil([&] { return mine->HasWord(); }, 5000));
        ASSERT_TRUE(WaitSettled());
        TKoviChatTicket& ticket = *mine->Ticket();
        ticket.SetDealType(dtFX);
        ticket.SetSellBuy(sbBuy);
        ticket.SetItemValue(tiCurrency, "USD");
        ticket.SetItemValue(tiSum1, "1000000");
        ticket.SetItemValue(tiRate, "92.5");
        petrov.panel->ReloadTicket();
        // The confirmation question is answered Yes. Afterwards Smirnov's side shows the
        // counterparty's agreement, and the word is back with Smirnov.
        answers.Then(TModalAnswer::Press("Yes"));
        QTest::mouseClick(petrov.Button("ConfirmButton"), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return theirs->ConfirmationStatus().Contains(ctTheyAgreed) && theirs->HasWord(); },
                              5000));
        ASSERT_TRUE(WaitSettled());
        // Both the queued answers and the seen boxes are cleared, so each test counts boxes from
        // zero.
        answers.Clear();
    }
};

TEST_F(TalkPanelConfirmed, ConfirmingAfterChangingAnItemWarnsAndSendsNothing)
{
    QToolButton* confirm = smirnov.Button("ConfirmButton");
    EXPECT_EQ(confirm->text(), "CONFIRM DEAL");
    ASSERT_TRUE(confirm->isEnabled());
    // Having confirmed, Petrov is offered REVOKE instead.
    EXPECT_EQ(petrov.Button("ConfirmButton")->text(), "REVOKE");

    // Smirnov's ticket differs from the terms Petrov confirmed; the frame shows it, locked
    auto* rate = smirnov.panel->TicketFrame()->findChild<QLineEdit*>("FxRateMaskEdit");
    ASSERT_NE(rate, nullptr);
    // Items the counterparty confirmed are locked in Smirnov's frame, so the change is made on the
    // ticket itself and shown by reloading.
    EXPECT_FALSE(rate->isEnabled());
    theirs->Ticket()->SetItemValue(tiRate, "92.6");
    smirnov.panel->ReloadTicket();
    EXPECT_EQ(rate->text(), "92.6");
    answers.Then(TModalAnswer::Press("Close"));
    // A ticket that differs from the confirmed terms brings up one warning listing each changed
    // item as old -> new, and no confirm command is sent.
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].Title, "Unable to confirm the deal");
    EXPECT_TRUE(answers.Seen()[0].Text.contains("RATE: 92.5 -> 92.6")) << answers.Seen()[0].Text.toStdString();
    EXPECT_TRUE(theirs->CommandToConfirm().empty());
    EXPECT_FALSE(theirs->ConfirmationStatus().Contains(ctWeAgreed));

    // back to the agreed price: confirmed, the deal is done on both sides
    smirnov.panel->DiscardTicketChanges();
    smirnov.panel->ReloadTicket();
    answers.Clear();
    answers.Then(TModalAnswer::Press("Yes"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return mine->State() == tsIsFinished && theirs->State() == tsIsFinished; }, 5000));
    EXPECT_TRUE(mine->ConfirmationStatus().Contains(ctTheyAgreed));
}

TEST_F(TalkPanelConfirmed, ATalkThatEndsWhileAQuestionIsOpenIsLeftAloneAndTheBoxCloses)
{
    // Smirnov asks to end (the counterparty confirmed); Petrov ends the talk while the box is open,
    // and the window moves on to no talk
    bool during = false;
    // This answer runs while Smirnov's question box is open. Petrov ends the talk, Smirnov's talk
    // reaches tsIsFinished and his panel leaves it, and only then is Yes pressed.
    answers.Then([&](QWidget* box) {
        Petrov.Manager.StopTalk(mine, true);
        during = PumpUntil([&] { return theirs->State() == tsIsFinished; }, 5000);
        smirnov.panel->SetTalk(nullptr);
        TModalAnswer::Press("Yes")(box);
    });
    smirnov.panel->TalkActions()->Action("EndTalkAction")->trigger();
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].Text, "Conterparty has confirmed the deal. End the negotiations?");
    // Yes came after the talk had ended and the panel had left it, so no end command is queued and
    // the phrase box is disabled with no talk shown.
    EXPECT_TRUE(during);
    EXPECT_EQ(smirnov.panel->Talk(), nullptr);
    EXPECT_TRUE(theirs->CommandToConfirm().empty());
    EXPECT_FALSE(smirnov.panel->PhraseEdit()->isEnabled());
}

} // namespace

namespace {

// The panel's splitters without a session.
struct TalkPanelLayout : ::testing::Test {
    // Declared before panel, so it exists when panel is constructed with it and is destroyed after
    // it.
    TToolbar bar;
    // A null manager: the panel is built and laid out with no session.
    TTalkPanel panel{nullptr, bar};

    TalkPanelLayout()
    {
        panel.resize(1000, 500);
        panel.show();
        // A short wait lets the shown panel process pending events and lay out its splitters
        // before any size is read.
        QTest::qWait(20);
    }
    // Drags the ticket splitter's handle by dx pixels, as the dealer would.
    void Drag(int dx)
    {
        auto* splitter = panel.findChild<QSplitter*>("TicketSplitter");
        // Handle 1 sits between the splitter's first two widgets. Press, move and release are sent
        // straight to it in its own coordinates, with the left button held during the move.
        QSplitterHandle* handle = splitter->handle(1);
        const QPointF from(handle->width() / 2, 20);
        const QPointF to = from + QPointF(dx, 0);
        const auto send = [handle](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, handle->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
};

// The ticket panel lies to the right of the handle, so a drag of dx changes its width by -dx. Each
// case first sets its start width, so the cases do not affect one another.
TEST_F(TalkPanelLayout, ADraggedTicketPanelSnapsToItsWidthWhenItEndsNearIt)
{
    struct {
        int start, drag, expected;
    } const cases[] = {
        {300, -45, 370}, // 345: within 30, snaps
        {300, -75, 370}, // 375: snaps back
        {300, -20, 320}, // 320: too far, stays
        {370, -50, 420}, // 420: stays
    };
    for (const auto& c : cases) {
        panel.SetTicketPanelWidth(c.start);
        ASSERT_EQ(panel.TicketPanelWidth(), c.start);
        Drag(c.drag);
        EXPECT_EQ(panel.TicketPanelWidth(), c.expected) << c.start << " dragged by " << c.drag;
    }
}

TEST_F(TalkPanelLayout, TheSplittersComeBackAndAForeignLayoutChangesNothing)
{
    panel.SetTicketPanelWidth(420);
    const QByteArray saved = panel.SaveLayout();
    panel.SetTicketPanelWidth(250);
    panel.RestoreLayout(saved);
    EXPECT_EQ(panel.TicketPanelWidth(), 420);
    // The first RestoreLayout brought back 420. An empty array, junk and a bare QSplitter state
    // are each rejected and leave that width unchanged.
    for (const QByteArray& foreign : {QByteArray(), QByteArray("junk"), panel.findChild<QSplitter*>("TicketSplitter")->saveState()}) {
        panel.RestoreLayout(foreign);
        EXPECT_EQ(panel.TicketPanelWidth(), 420);
    }
}

} // namespace
