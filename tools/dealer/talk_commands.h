#pragma once
// The headless dealer's talk commands: placing, answering, refusing and ending calls, listing and
// showing talks, and the conversation inside the current talk (phrases, the word, confirmations,
// the bell, interrupts, ticket edits, the private comment, the CSV export).

#include "diag/error.h"

#include <QString>
#include <QStringList>

class TKoviChatManager;
class TKoviChatTalk;

// A command the dealer typed that cannot be carried out; printed as an error line.
KOVI_DECLARE_ERROR(EDealerCommandError, EKoviError);

class TDealerTalkCommands {
public:
    explicit TDealerTalkCommands(TKoviChatManager& manager) : fManager(manager) {}

    // True when the verb is a talk command (then carried out); `rest` is the line after the verb.
    bool Execute(const QString& verb, const QString& rest);

    // The talk later commands address without naming one.
    void SetCurrentTalk(const TKoviChatTalk* talk);
    TKoviChatTalk* CurrentTalk() const;
    // A talk named by its local number, or by its server number written "ZU123"; without a name
    // (args shorter than index + 1) the current talk. Raises when there is none.
    TKoviChatTalk* TalkArg(const QStringList& args, int index) const;

private:
    void Call(const QStringList& args);
    void Accept(const QStringList& args);
    void Refuse(const QStringList& args);
    void End(const QStringList& args);
    void ListTalks() const;
    void Show(const QStringList& args);
    void Send(int textType, const QString& text);
    void EditTicket(const QStringList& args);
    void Comment(const QString& text);
    void Export(const QString& fileName);
    void SendRaw(const QStringList& args);

    TKoviChatTalk* TalkNamed(const QString& name) const;
    // The current talk, which must be running and the dealer's own.
    TKoviChatTalk* RunningTalk() const;

    TKoviChatManager& fManager;
    int32_t fCurrentNum = -1; // local number, or the server's talk number when fCurrentByID
    bool fCurrentByID = false;
};
