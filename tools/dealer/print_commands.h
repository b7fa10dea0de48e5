#pragma once
// The headless dealer's printouts: talks and trades rendered as the print preview shows them and
// saved as PDF, or as plain text with --text, so that printouts can be made and checked without
// a screen.

#include <QString>
#include <QStringList>

class QTextDocument;
class TKoviChatManager;
class TDealerTalkCommands;

class TDealerPrintCommands {
public:
    TDealerPrintCommands(TKoviChatManager& manager, TDealerTalkCommands& talks) : fManager(manager), fTalks(talks) {}

    // True when the verb is a print command (then carried out); `rest` is the line after the verb.
    bool Execute(const QString& verb, const QString& rest);

private:
    struct TPrintArgs {
        bool Text = false;
        bool WithTalk = false;
        QStringList Names;
        QString FileName;
    };
    static TPrintArgs ParseArgs(const QString& rest, const QString& usage);
    void PrintTalks(const QString& rest);
    void PrintTrades(const QString& rest);
    static void Save(const QTextDocument& document, const TPrintArgs& args, const QString& title, int objects);

    TKoviChatManager& fManager;
    TDealerTalkCommands& fTalks;
};
