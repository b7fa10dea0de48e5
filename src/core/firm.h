#pragma once
// A member firm of the dealing system as the manager knows it, and the firm list keyed by firm id
// and by position. Talks and trades point at firms without owning them, so a firm keeps its
// identity for the whole session: the manager moves it between lists and updates its names, it
// never replaces it.

#include "protocol/data.h"

#include <QString>

class TKoviChatManager;
struct TFirmTable;

// The short names of the currency broker, whose FX and FX swap deals are pre-confirmed and go to
// the exchange's order system: "KOVI" on a test system, "KOVI CURR" on the production one.
bool IsCurrencyMaklerName(const QString& shortName, bool testSystem);

class TKoviChatFirm {
public:
    TKoviChatFirm(TKoviChatManager* aChatManager, int aIndex, QString aFirmID, QString aShortName,
                  QString aFirmName);
    TKoviChatFirm(TKoviChatManager* aChatManager, int aIndex, const TFirmTable& aItem);

    int Index() const { return fIndex; }
    const QString& FirmID() const { return fFirmID; }
    const QString& ShortName() const { return fShortName; }
    const QString& FirmName() const { return fFirmName; }
    bool Online() const { return fOnline; }
    // The short name unless it is blank, else the id.
    QString FirmCode() const;
    // Asks the manager whether this session runs on a test system; without a manager, production.
    bool IsCurrencyMakler() const;

    // Used by the manager when a firm list or a firm status arrives.
    void SetIndex(int aIndex) { fIndex = aIndex; }
    void SetNames(const QString& aShortName, const QString& aFirmName);
    void SetOnline(bool aOnline) { fOnline = aOnline; }

private:
    TKoviChatManager* fChatManager; // not owned
    QString fFirmID;
    QString fShortName;
    QString fFirmName;
    bool fOnline = false;
    int fIndex;
};

// Owns its firms; by id (exact) and by the index the firm view addresses rows with.
class TKoviChatFirmList : public TKoviChatList<TKoviChatFirm> {
public:
    using TKoviChatList<TKoviChatFirm>::Find;

    // The first firm, by ascending index, whose full name (or short name) is exactly the text.
    TKoviChatFirm* FindFirmName(const QString& aFirmName) const;
    TKoviChatFirm* FindShortName(const QString& aShortName) const;
};
