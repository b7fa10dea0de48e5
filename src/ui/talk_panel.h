#pragma once
// The dealer's workplace for the current talk, placed by the main window: the transcript
// (`TalkRichEdit`), the phrase box (`Phrase`, 900 characters, the standard phrases on its pop-up
// menu) and, beside them, the ticket panel (`TicketPanel`: Discard changes and Print Ticket on top,
// the ticket frame, and the two composite buttons `ConfirmButton` and `GiveWordBtn` that always
// show the one deal command that applies now).
//
// It owns the talk and deal actions and the commands they share, and gives them what they need of
// a window (ITalkWindow); what only the main window has (command line, negotiations view, print
// preview, blotter) comes through ITalkToolbarWindow. The main window calls UpdateActions() from
// its idle pump and SetTalk() whenever the focused negotiation changes.
//
// Boxes run an event loop in which the talk may end: talks are held by pointer only between
// events and looked up in the manager again before use.

#include "ui/frame_base.h"
#include "ui/talk_commands.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>

#include <functional>

class QKeySequence;
class QMenu;
class QSplitter;
class QToolButton;
class TDealActions;
class TKoviChatManager;
class TPhraseEdit;
class TPhraseInput;
class TTalkActions;
class TTalkController;
class TTalkView;
class TTicketFrame;
class ITalkToolbarWindow;

class TTalkPanel : public TBaseFrame, public ITalkWindow {
    Q_OBJECT

public:
    TTalkPanel(TKoviChatManager* aManager, ITalkToolbarWindow& aToolbar, QWidget* parent = nullptr);
    ~TTalkPanel() override;

    // The current talk, or null (panel empty and disabled). The phrase typed so far stays with the
    // talk left (its not-sent text) and comes back when it is shown again; the ticket frame saves
    // the pending edits of the ticket it held before it takes the new one.
    void SetTalk(TKoviChatTalk* aTalk);
    TKoviChatTalk* Talk() const;
    // The whole transcript again, in the style of the talk's word mode (after a refinement, a
    // change of the settings, an accepted call).
    void RenderTalk();
    // The current talk's newest item, appended to the transcript.
    void AppendTalkItem(const QString& aText, TTalkItemType aType, const QDateTime& aTime);
    // The talk's ticket into the ticket frame again (the counterparty changed it).
    void ReloadTicket();
    void UpdateTicketFrameEnabled();
    void FocusPhrase();
    // Empties the phrase box when it still holds this text (the phrase was delivered).
    void ClearPhraseIfEqual(const QString& aText);
    // The rules of the talk and deal actions, the phrase box's writability and colours, and the
    // rest of a standard phrase that waited for the talk. Run by the window's idle pump.
    void UpdateActions();
    // Text at the phrase box's caret as one insert (the dealing keyboard's "I SELL"); refused with
    // a beep when it does not fit or the talk may not send.
    void InsertPhraseText(const QString& aText);

    TTalkActions* TalkActions() const { return fTalkActions; }
    TDealActions* DealActions() const { return fDealActions; }
    TPhraseEdit* PhraseEdit() const { return fPhrase; }
    TTicketFrame* TicketFrame() const { return fTicketFrame; }
    TTalkView* TalkView() const { return fTalkView; }
    TTalkCommands& Commands() { return fCommands; }
    TTalkController* TalkController() const { return fTalkController; }
    TPhraseInput* PhraseInput() const { return fPhraseInput; }

    // The ticket panel's width (the window computes its default from the screen).
    int TicketPanelWidth() const;
    void SetTicketPanelWidth(int aWidth);
    // Sizes of the phrase and ticket splitters.
    QByteArray SaveLayout() const;
    void RestoreLayout(const QByteArray& aLayout);

    // ---- standard phrases
    // A standard phrase typed into the phrase box as if the dealer typed it.
    void InsertStandardPhrase(const QString& aText);
    // Which keys a window action owns: a standard phrase never takes them (Qt would fire neither).
    void SetShortcutOwner(std::function<bool(const QKeySequence&)> aTaken);
    // The phrases' keys again after the list changed (the menu itself is built each time it opens).
    void ReloadStandardPhrases();
    // The pop-up menu as it would open now (built anew).
    QMenu* BuildPhraseMenu();

    // Numpad Enter while the window is active and the command line does not have the focus: the
    // Enter goes to the abbreviations, then TRANSMIT runs. The panel watches for it itself.
    void NumpadEnter();

    void Colorize() override;

    // ---- ITalkWindow
    TKoviChatManager* ChatManager() override;
    TKoviChatTalk* CurrentTalk() override;
    bool PhraseFocused() override;
    bool AbbrMode() override;
    QString PhraseText() override;
    void SetPhraseText(const QString& aText) override;
    void SaveTicketQuietly() override;
    bool MatchesCounterparty(TTicketItems& aMismatched) override;
    bool AllSignificantFieldsAreFilled() override;
    void DiscardTicketChanges() override;
    void SetTicketEnabled() override;
    void SavePrivateComment() override;
    QString TicketAsText(const TKoviChatTicket& aTicket) override;
    bool AskYesNo(const QString& aText) override;
    void ShowWarning(const QString& aTitle, const QString& aText) override;
    void ShowUnsendable(const QString& aCharacters) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    void ShowPhraseMenu(const QPoint& aPos);
    void ApplyPhraseColors(bool aWritable);
    // A dragged ticket splitter snaps to the designed width when it ends near it.
    void SnapTicketPanel();
    bool CapsLock() const;
    // The talk, if the manager still runs or keeps it; null otherwise.
    TKoviChatTalk* Resolve(TKoviChatTalk* aTalk) const;
    QString Text(const char* aKey, const char* aEnglish) const;

    QPointer<TKoviChatManager> fManager;
    TKoviChatTalk* fCurTalk = nullptr;
    TTalkCommands fCommands{*this};
    TDealActions* fDealActions = nullptr; // Qt children, so the translation walk finds their actions
    TTalkActions* fTalkActions = nullptr;
    std::function<bool(const QKeySequence&)> fShortcutTaken;

    QSplitter* fTicketSplitter = nullptr;
    QSplitter* fPhraseSplitter = nullptr;
    TTalkView* fTalkView = nullptr;
    TPhraseEdit* fPhrase = nullptr;
    TTalkController* fTalkController = nullptr;
    TPhraseInput* fPhraseInput = nullptr;
    QWidget* fTalkCtrlPanel = nullptr;
    QWidget* fTicketPanel = nullptr;
    TTicketFrame* fTicketFrame = nullptr;
    QToolButton* fDiscardButton = nullptr;
    QToolButton* fPrintTicketButton = nullptr;
    QToolButton* fConfirmButton = nullptr;
    QToolButton* fGiveWordButton = nullptr;
    QMenu* fPhraseMenu = nullptr; // its actions are on the phrase box too, for their keys
    bool fPhraseWritable = true;
};
