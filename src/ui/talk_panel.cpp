/*
 * Builds the talk panel: a horizontal splitter with the transcript over the phrase box on the left
 * and the ticket panel on the right. The panel also serves as the ITalkWindow for TTalkCommands
 * and for the deal and talk actions it creates. SetTalk is the central path: it stores the
 * departing talk's unsent text and ticket edits, points the ticket frame, view and phrase box at
 * the new talk, sets the controls' enabled state, and calls UpdateActions. UpdateActions refreshes
 * the actions and the box's read-only state, then releases queued phrase text. The standard-phrase
 * actions double as phrase-box shortcuts, and an application-wide event filter turns numpad Enter
 * into a send.
 */
#include "ui/talk_panel.h"

#include "core/manager.h"
#include "diag/logging.h"
#include "i18n/localize.h"
#include "i18n/translate.h"
#include "i18n/utils.h"
#include "settings/settings.h"
#include "talk/color_values.h"
#include "talk/talk_controller.h"
#include "ticket/frame_ticket.h"
#include "ticket/ticket.h"
#include "ticket/ticket_render.h"
#include "ticket/ticket_security_lookup.h"
#include "ui/actions_deal.h"
#include "ui/actions_talk.h"
#include "ui/base_window.h"
#include "ui/composite_action.h"
#include "ui/datamodule.h"
#include "ui/phrase_input.h"
#include "ui/securities_model.h"
#include "ui/standard_phrases.h"
#include "ui/talk_view.h"
#include "ui/template_list.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDataStream>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>

namespace {

// The width the ticket panel starts with, and the least the panels may shrink to.
constexpr int kTicketPanelWidth = 370;
// Neither pane of either splitter may shrink below these sizes.
constexpr int kTicketPanelMinWidth = 100;
constexpr int kPhraseMinHeight = 50;
// A drag that ends within 30 px of 370 snaps to it. For example, 345 becomes 370 while 330 stays.
constexpr int kTicketPanelSnap = 30;
// RestoreLayout requires this tag before the two splitter states.
constexpr quint32 kLayoutMagic = 0x4B54504C; // "KTPL"

// The button takes its text, state and trigger from its default action. Here that action is null;
// the constructor assigns the real one once the actions exist.
QToolButton* ActionButton(QWidget* parent, const char* aName, QAction* aAction)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(aName));
    button->setDefaultAction(aAction);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QToolButton* CompositeButton(QWidget* parent, const char* aName, QAction* aAction)
{
    QToolButton* button = ActionButton(parent, aName, aAction);
    // Expanding horizontally, so the two composite buttons share the row's width.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(32);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

// Walks up the parent chain. A key pressed in any widget inside one marked with the
// koviCommandLine property is left to that widget.
bool InCommandLine(QWidget* aWidget)
{
    for (QWidget* w = aWidget; w; w = w->parentWidget())
        if (w->property("koviCommandLine").toBool())
            return true;
    return false;
}

} // namespace

// The order matters. The widgets come first because the actions and the controller use them.
// TDealActions is built before TTalkActions, which takes it, and the buttons receive their actions
// only after both exist.
TTalkPanel::TTalkPanel(TKoviChatManager* aManager, ITalkToolbarWindow& aToolbar, QWidget* parent)
    : TBaseFrame(parent), fManager(aManager)
{
    setObjectName(QStringLiteral("TalkPanel"));
    BuildControls();
    fDealActions = new TDealActions(*this, fCommands, this);
    fTalkActions = new TTalkActions(*this, aToolbar, fCommands, *fDealActions, this);
    fConfirmButton->setDefaultAction(fDealActions->DealConfirmGroupAction());
    fGiveWordButton->setDefaultAction(fDealActions->DealTransmitGroupAction());
    fDiscardButton->setDefaultAction(fTalkActions->Action(QStringLiteral("DiscardTicketChangesAction")));
    fPrintTicketButton->setDefaultAction(fTalkActions->Action(QStringLiteral("PrintTicketAction")));

    fTalkController = new TTalkController(fPhrase, this);
    fTalkController->SetAbbreviations(&SettingsInstance().Abbreviations());
    TPhraseInput::THooks hooks;
    // These hooks let the phrase input consult the rules and the panel. CurrentTalk gives -1 when
    // no talk is shown.
    hooks.CanSendPhrase = [this] { return talk_rules::CanSendPhrase(fCommands.State()); };
    hooks.SendPhrase = [this] { fTalkActions->SendPhrase(); };
    hooks.CapsLock = [this] { return CapsLock(); };
    hooks.CurrentTalk = [this] { return fCurTalk ? int(fCurTalk->IntNum()) : -1; };
    fPhraseInput = new TPhraseInput(fPhrase, fTalkController, std::move(hooks), this);

    if (TChatDataModule* data = TChatDataModule::Instance())
        SetTicketSecuritiesModel(data->SecsDataSet());
    ReloadStandardPhrases();
    // The filter sees key presses in every widget of the application; eventFilter narrows them to
    // this window.
    qApp->installEventFilter(this); // numpad Enter, wherever the focus is in the window
    // Starts with no talk: the controls are disabled and the phrase box is empty.
    SetTalk(nullptr);
}

TTalkPanel::~TTalkPanel()
{
    // The filter is removed first, so no key press reaches a panel that is being torn down.
    qApp->removeEventFilter(this);
    // the frame lets go of the ticket before the actions and commands go
    if (fTicketFrame)
        fTicketFrame->SetTicket(nullptr, nullptr);
    // The actions are deleted here, before the QObject base deletes the child widgets they refer
    // to.
    delete fTalkActions;
    delete fDealActions;
}

void TTalkPanel::BuildControls()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fTicketSplitter = new QSplitter(Qt::Horizontal, this);
    fTicketSplitter->setObjectName(QStringLiteral("TicketSplitter"));
    // Panes cannot be dragged down to nothing; the minimum sizes hold.
    fTicketSplitter->setChildrenCollapsible(false);
    layout->addWidget(fTicketSplitter);

    // the transcript over the phrase box
    auto* ctrlPanel = new QWidget(fTicketSplitter);
    ctrlPanel->setObjectName(QStringLiteral("TalkCtrlPanel"));
    fTalkCtrlPanel = ctrlPanel;
    auto* ctrlLayout = new QVBoxLayout(ctrlPanel);
    ctrlLayout->setContentsMargins(0, 0, 0, 0);
    fPhraseSplitter = new QSplitter(Qt::Vertical, ctrlPanel);
    fPhraseSplitter->setObjectName(QStringLiteral("PhraseSplitter"));
    fPhraseSplitter->setChildrenCollapsible(false);
    fTalkView = new TTalkView(fPhraseSplitter);
    fTalkView->setMinimumHeight(kPhraseMinHeight);
    fPhrase = new TPhraseEdit(fPhraseSplitter);
    fPhrase->setMinimumHeight(kPhraseMinHeight);
    fPhrase->setContextMenuPolicy(Qt::CustomContextMenu);
    // The edit's default context menu is replaced by the standard-phrase menu.
    connect(fPhrase, &QWidget::customContextMenuRequested, this, &TTalkPanel::ShowPhraseMenu);
    // Extra height goes to the transcript; the phrase box keeps its size.
    fPhraseSplitter->setStretchFactor(0, 1);
    fPhraseSplitter->setStretchFactor(1, 0);
    fPhraseSplitter->setSizes({300, 80});
    ctrlLayout->addWidget(fPhraseSplitter);

    // the ticket panel: its two buttons on top, the frame, the two composite buttons
    fTicketPanel = new QWidget(fTicketSplitter);
    fTicketPanel->setObjectName(QStringLiteral("TicketPanel"));
    fTicketPanel->setMinimumWidth(kTicketPanelMinWidth);
    auto* ticketLayout = new QVBoxLayout(fTicketPanel);
    ticketLayout->setContentsMargins(2, 2, 2, 2);
    ticketLayout->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addStretch();
    fDiscardButton = ActionButton(fTicketPanel, "DiscardTicketChangesBtn", nullptr);
    fPrintTicketButton = ActionButton(fTicketPanel, "PrintTicketBtn", nullptr);
    top->addWidget(fDiscardButton);
    top->addWidget(fPrintTicketButton);
    ticketLayout->addLayout(top);
    // the frame fills the place with no width of its own, and scrolls when the panel is narrower
    auto* placeholder = new QScrollArea(fTicketPanel);
    placeholder->setObjectName(QStringLiteral("TicketPlaceholder"));
    placeholder->setFrameShape(QFrame::NoFrame);
    placeholder->setWidgetResizable(true);
    // Created without a parent; setWidget below makes the scroll area its owner.
    fTicketFrame = new TTicketFrame;
    fTicketFrame->setMinimumWidth(0);
    fTicketFrame->setMaximumWidth(QWIDGETSIZE_MAX);
    fTicketFrame->Init();
    placeholder->setWidget(fTicketFrame);
    ticketLayout->addWidget(placeholder, 1);
    auto* cmdPanel = new QWidget(fTicketPanel);
    cmdPanel->setObjectName(QStringLiteral("TicketCmdPanel"));
    auto* cmdLayout = new QHBoxLayout(cmdPanel);
    cmdLayout->setContentsMargins(0, 0, 0, 0);
    fConfirmButton = CompositeButton(cmdPanel, "ConfirmButton", nullptr);
    fGiveWordButton = CompositeButton(cmdPanel, "GiveWordBtn", nullptr);
    cmdLayout->addWidget(fConfirmButton);
    cmdLayout->addWidget(fGiveWordButton);
    ticketLayout->addWidget(cmdPanel);

    fTicketSplitter->setStretchFactor(0, 1);
    fTicketSplitter->setStretchFactor(1, 0);
    // Starting sizes of 500 and 370; the splitter scales them to its real width.
    fTicketSplitter->setSizes({500, kTicketPanelWidth});
    connect(fTicketSplitter, &QSplitter::splitterMoved, this, &TTalkPanel::SnapTicketPanel);
}

int TTalkPanel::TicketPanelWidth() const
{
    return fTicketSplitter->sizes().value(1);
}

void TTalkPanel::SetTicketPanelWidth(int aWidth)
{
    const int total = fTicketSplitter->sizes().value(0) + fTicketSplitter->sizes().value(1);
    // The width is clamped so each side keeps at least 100 px. With a total of 600, a request of
    // 550 gives 500 and a request of 50 gives 100. With a total of 150, the ticket panel gets 100
    // and the left side 50.
    const int width = qBound(kTicketPanelMinWidth, aWidth, qMax(kTicketPanelMinWidth, total - kTicketPanelMinWidth));
    fTicketSplitter->setSizes({qMax(0, total - width), width});
}

void TTalkPanel::SnapTicketPanel()
{
    const int width = TicketPanelWidth();
    if (width != kTicketPanelWidth && qAbs(width - kTicketPanelWidth) <= kTicketPanelSnap)
        SetTicketPanelWidth(kTicketPanelWidth);
}

// ---- the current talk

TKoviChatTalk* TTalkPanel::Resolve(TKoviChatTalk* aTalk) const
{
    // Returns whatever the manager's HeldTalk gives for the pointer, or nullptr without a manager.
    // Callers use it before touching a talk that may already have ended.
    return fManager ? fManager->HeldTalk(aTalk) : nullptr;
}

void TTalkPanel::SetTalk(TKoviChatTalk* aTalk)
{
    // Choosing the same talk again does nothing only while the frame still shows that talk's
    // ticket. If the talk now holds another ticket, the switch runs again.
    if (aTalk && aTalk == fCurTalk && fTicketFrame->Ticket() == aTalk->Ticket())
        return;
    // Input still pending in the controller is dropped before the box is handed to another talk.
    fTalkController->Cancel();
    // the talk left keeps what was typed and what was edited (it may be gone already)
    if (TKoviChatTalk* old = Resolve(fCurTalk)) {
        old->SetNotSentText(fPhrase->toPlainText());
        // Edits are flushed only while the frame still shows the departing talk's ticket.
        // SavePrivateComment still sees the old talk because fCurTalk changes only afterwards.
        if (fTicketFrame->Ticket() == old->Ticket()) {
            if (talk_rules::FlushSavesTicket(fCommands.StateOf(old)))
                fTicketFrame->SaveTicket(false);
            else
                SavePrivateComment();
        }
    }
    fCurTalk = aTalk;
    fTicketFrame->SetTicket(aTalk ? aTalk->Ticket() : nullptr, aTalk);
    RenderTalk();
    if (aTalk) {
        fPhrase->setPlainText(aTalk->NotSentText());
        fPhrase->moveCursor(QTextCursor::End);
        // The news flag is cleared only while the window is active; otherwise the row stays
        // marked.
        if (isActiveWindow())
            aTalk->SetNewEventFlag(false);
    } else {
        fPhrase->clear();
    }
    // the controls, not the panel: a box open on the panel must stay answerable, and the
    // splitter stays movable
    fTalkCtrlPanel->setEnabled(aTalk != nullptr);
    fTicketPanel->setEnabled(aTalk != nullptr);
    UpdateActions();
}

TKoviChatTalk* TTalkPanel::Talk() const
{
    return fCurTalk;
}

void TTalkPanel::RenderTalk()
{
    fTalkView->Render(fCurTalk);
    // the dealer types in the font his phrases will be shown in
    fPhrase->setFont(fCurTalk ? fTalkView->Fonts().OutFont.font() : QFont());
}

void TTalkPanel::AppendTalkItem(const QString& aText, TTalkItemType aType, const QDateTime& aTime)
{
    // Lines arriving while no talk is shown are ignored.
    if (fCurTalk)
        fTalkView->Append(aText, aType, aTime);
}

void TTalkPanel::ReloadTicket()
{
    fTicketFrame->SetTicket(fCurTalk ? fCurTalk->Ticket() : nullptr, fCurTalk);
}

void TTalkPanel::UpdateTicketFrameEnabled()
{
    fTicketFrame->SetTicketEnabled();
}

void TTalkPanel::FocusPhrase()
{
    // Focus is given only to a visible, writable box.
    if (fPhrase->isVisible() && !fPhrase->isReadOnly())
        fPhrase->setFocus();
}

void TTalkPanel::ClearPhraseIfEqual(const QString& aText)
{
    // Clears only when the box holds exactly aText, so anything else typed there stays.
    if (fPhrase->toPlainText() == aText)
        fPhrase->clear();
}

void TTalkPanel::InsertPhraseText(const QString& aText)
{
    // Beeps both when the rules forbid sending and when the phrase input refuses the text.
    if (!talk_rules::CanSendPhrase(fCommands.State()) || !fPhraseInput->InsertText(aText))
        fPhrase->Beep();
}

void TTalkPanel::UpdateActions()
{
    fDealActions->Update();
    fTalkActions->Update();
    const bool writable = talk_rules::PhraseWritable(fCommands.State());
    // Also reapplies the state when the box's read-only flag disagrees with the rule, even if the
    // cached value matches.
    if (writable != fPhraseWritable || fPhrase->isReadOnly() == writable) {
        fPhrase->setReadOnly(!writable);
        ApplyPhraseColors(writable);
    }
    // Comes last, so queued phrase parts are typed once the refreshed state lets the talk send
    // again.
    fPhraseInput->DeliverPending();
}

bool TTalkPanel::CapsLock() const
{
    // Caps lock comes from the talk style chosen in the settings by HardWord, not from the
    // keyboard.
    return fCurTalk && TTalkView::StyleOf(SettingsInstance(), fCurTalk->HardWord()).CapsLock();
}

// ---- layout

QByteArray TTalkPanel::SaveLayout() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The tag first, then the two splitter states; RestoreLayout reads them in the same order.
    out << kLayoutMagic << fTicketSplitter->saveState() << fPhraseSplitter->saveState();
    return data;
}

void TTalkPanel::RestoreLayout(const QByteArray& aLayout)
{
    QDataStream in(aLayout);
    quint32 magic = 0;
    QByteArray ticket, phrase;
    in >> magic >> ticket >> phrase;
    // A stream error or a wrong tag leaves the splitters as they are.
    if (in.status() != QDataStream::Ok || magic != kLayoutMagic)
        return; // not ours: the designed sizes stay
    fTicketSplitter->restoreState(ticket);
    fPhraseSplitter->restoreState(phrase);
}

// ---- standard phrases

void TTalkPanel::InsertStandardPhrase(const QString& aText)
{
    fPhraseInput->InsertStandardPhrase(aText);
}

void TTalkPanel::SetShortcutOwner(std::function<bool(const QKeySequence&)> aTaken)
{
    // The menu is refilled at once, so keys now owned by the window are dropped from the phrases.
    fShortcutTaken = std::move(aTaken);
    ReloadStandardPhrases();
}

QMenu* TTalkPanel::BuildPhraseMenu()
{
    // Created once. It is refilled each time it is about to show, so edits to the templates appear
    // without a restart.
    if (!fPhraseMenu) {
        fPhraseMenu = new QMenu(this);
        fPhraseMenu->setObjectName(QStringLiteral("PhraseMenu"));
        connect(fPhraseMenu, &QMenu::aboutToShow, this, &TTalkPanel::ReloadStandardPhrases);
    }
    ReloadStandardPhrases();
    return fPhraseMenu;
}

void TTalkPanel::ReloadStandardPhrases()
{
    // BuildPhraseMenu sets fPhraseMenu before it calls back here, so this detour happens only
    // once.
    if (!fPhraseMenu) {
        BuildPhraseMenu();
        return;
    }
    // FillStandardPhraseMenu clears the menu and creates fresh actions, so the loop below wires
    // each new action once.
    FillStandardPhraseMenu(fPhraseMenu, TTemplateList::Instance().Items(), fShortcutTaken);
    // the keys work on the phrase box with the menu closed; each action is the menu's too, so
    // one key has one action
    for (QAction* action : fPhraseMenu->actions()) {
        // Each key fires only while the phrase box has focus.
        action->setShortcutContext(Qt::WidgetShortcut);
        fPhrase->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { InsertStandardPhrase(action->data().toString()); });
    }
}

void TTalkPanel::ShowPhraseMenu(const QPoint& aPos)
{
    fPhraseMenu->popup(fPhrase->mapToGlobal(aPos)); // rebuilt as it is about to show
}

// ---- keys

void TTalkPanel::NumpadEnter()
{
    if (talk_rules::CanSendPhrase(fCommands.State())) {
        // When the rules allow sending, an Enter is passed through the controller as if typed.
        // Transmit runs either way.
        quint16 key = vkReturn;
        fTalkController->KeyDown(key, {});
    }
    fTalkActions->Transmit();
}

bool TTalkPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // Only a numpad Enter is taken, and only with a talk shown, in this window, while it is
        // active and outside a command line. The key is then consumed.
        if (key->key() == Qt::Key_Enter && (key->modifiers() & Qt::KeypadModifier) && fCurTalk &&
            widget->window() == window() && window()->isActiveWindow() && !InCommandLine(widget)) {
            NumpadEnter();
            return true;
        }
    }
    return TBaseFrame::eventFilter(watched, event);
}

void TTalkPanel::changeEvent(QEvent* event)
{
    TBaseFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        UpdateActions(); // the composite buttons take the translated captions
}

// ---- colours

void TTalkPanel::ApplyPhraseColors(bool aWritable)
{
    fPhraseWritable = aWritable;
    // A read-only box gets the DisabledEditBackground colour. An invalid colour falls back to the
    // palette's Base.
    const QColor color = aWritable ? QApplication::palette().color(QPalette::Base)
                                   : ColorOf(QStringLiteral("DisabledEditBackground"));
    for (QWidget* box : {static_cast<QWidget*>(fPhrase), static_cast<QWidget*>(fTalkView)}) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, color.isValid() ? color : QApplication::palette().color(QPalette::Base));
        box->setPalette(palette);
    }
}

void TTalkPanel::Colorize()
{
    base_window::SetBackground(fTicketPanel, ColorOf(QStringLiteral("TicketBackground")));
    base_window::SetBackground(fTicketSplitter, ColorOf(QStringLiteral("SplitterBackground")));
    base_window::SetBackground(fPhraseSplitter, ColorOf(QStringLiteral("PageBackground")));
    // Reapplies the box colours with the current writable state, so a colour change reaches them
    // too.
    ApplyPhraseColors(fPhraseWritable);
    // a border only where the boxes would otherwise melt into a header of the window's colour
    const bool border = ColorOf(QStringLiteral("PageHeaderBackground")) == ToQColor(clWindow);
    for (QFrame* box : {static_cast<QFrame*>(fPhrase), static_cast<QFrame*>(fTalkView)})
        box->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
}

// ---- ITalkWindow

TKoviChatManager* TTalkPanel::ChatManager()
{
    return fManager;
}

TKoviChatTalk* TTalkPanel::CurrentTalk()
{
    return fCurTalk;
}

bool TTalkPanel::PhraseFocused()
{
    return fPhrase && fPhrase->hasFocus();
}

bool TTalkPanel::AbbrMode()
{
    return fTalkController && fTalkController->AbbrOn();
}

QString TTalkPanel::PhraseText()
{
    return fPhrase->toPlainText();
}

void TTalkPanel::SetPhraseText(const QString& aText)
{
    fPhrase->setPlainText(aText);
    fPhrase->moveCursor(QTextCursor::End);
}

void TTalkPanel::SaveTicketQuietly()
{
    fTicketFrame->SaveTicket(false);
}

bool TTalkPanel::MatchesCounterparty(TTicketItems& aMismatched)
{
    return fTicketFrame->MatchesCounterparty(aMismatched);
}

bool TTalkPanel::AllSignificantFieldsAreFilled()
{
    return fTicketFrame->AllSignificantFieldsAreFilled();
}

void TTalkPanel::DiscardTicketChanges()
{
    fTicketFrame->DiscardTicketChanges();
}

void TTalkPanel::SetTicketEnabled()
{
    if (fTicketFrame)
        fTicketFrame->SetTicketEnabled();
}

void TTalkPanel::SavePrivateComment()
{
    TKoviChatTalk* talk = Resolve(fCurTalk);
    // Saves only while the frame shows this talk's ticket. The frame's private comment is copied
    // into tiPrivateCom before the talk stores it.
    if (!talk || !talk->Ticket() || fTicketFrame->Ticket() != talk->Ticket())
        return;
    talk->Ticket()->SetItemValue(tiPrivateCom, fTicketFrame->PrivateComment());
    // A failed save is logged and shown as a warning instead of propagating, so SetTalk goes on
    // switching talks.
    try {
        talk->SavePrivateComm();
    } catch (const std::exception& e) {
        LogException(e, false);
        ShowWarning(QApplication::applicationDisplayName(), QString::fromUtf8(e.what()));
    }
}

QString TTalkPanel::TicketAsText(const TKoviChatTicket& aTicket)
{
    return TTicketRenderer::TicketAsText(aTicket);
}

bool TTalkPanel::AskYesNo(const QString& aText)
{
    // parented to the panel; the box may outlive nothing it was given
    QPointer<QMessageBox> box =
        CreateYesNoBox(QApplication::applicationDisplayName(), aText, QMessageBox::Yes, this).release();
    box->exec();
    // The QPointer is null if the box was destroyed while its event loop ran; that counts as a no.
    if (!box)
        return false;
    const bool yes = YesNoAnswer(*box) == QMessageBox::Yes;
    delete box;
    return yes;
}

void TTalkPanel::ShowWarning(const QString& aTitle, const QString& aText)
{
    QPointer<QMessageBox> box = CreateMsgBox(QMessageBox::Warning, aTitle, aText, this).release();
    box->exec();
    delete box;
}

void TTalkPanel::ShowUnsendable(const QString& aCharacters)
{
    // FormatPlaces fills the %s place with the unsendable characters.
    ShowWarning(QApplication::applicationDisplayName(),
                FormatPlaces(Text("Unsendable", "The phrase holds characters that cannot be sent: %s"), {aCharacters}));
}

QString TTalkPanel::Text(const char* aKey, const char* aEnglish) const
{
    // Looked up under the context "TTalkPanel" and aKey, with the English text passed alongside.
    return Translator().Translate(QStringLiteral("TTalkPanel"), QString::fromLatin1(aKey), QString::fromUtf8(aEnglish));
}
