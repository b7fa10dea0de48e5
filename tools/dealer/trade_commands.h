#pragma once
// The headless dealer's trade commands: capturing a confirmed deal, the trade list, a trade's
// ticket, cancelling an exchange order, the firms online and the CSV export of the trades.

#include <QString>
#include <QStringList>

class TKoviChatFirm;
class TKoviChatManager;
class TKoviChatTrade;
class TDealerTalkCommands;

class TDealerTradeCommands {
public:
    TDealerTradeCommands(TKoviChatManager& manager, TDealerTalkCommands& talks) : fManager(manager), fTalks(talks) {}

    // True when the verb is a trade command (then carried out); `rest` is the line after the verb.
    bool Execute(const QString& verb, const QString& rest);

    // The line of a trade as the trade list shows it.
    static void PrintTrade(const QString& event, const TKoviChatTrade& trade);
    // The line of a firm of the firm list.
    static void PrintFirm(int index, const TKoviChatFirm& firm);

private:
    void Capture(const QStringList& args);
    void ListTrades() const;
    void ShowTrade(const QStringList& args) const;
    void Cancel(const QStringList& args);
    void ListFirms() const;
    void ExportTrades(const QString& fileName) const;
    TKoviChatTrade* TradeArg(const QStringList& args) const;

    TKoviChatManager& fManager;
    TDealerTalkCommands& fTalks;
};
