/*
 * Names and lookups of firms. A firm keeps its manager only to learn whether the session is a test
 * system, which decides the currency broker's short name. The firm list searches by full or short
 * name through one template that walks indices upward.
 */
#include "core/firm.h"

#include "core/manager.h"
#include "protocol/data_bodies_shared.h"

bool IsCurrencyMaklerName(const QString& shortName, bool testSystem)
{
    return shortName == (testSystem ? QStringLiteral("KOVI") : QStringLiteral("KOVI CURR"));
}

TKoviChatFirm::TKoviChatFirm(TKoviChatManager* aChatManager, int aIndex, QString aFirmID, QString aShortName,
                             QString aFirmName)
    : fChatManager(aChatManager), fFirmID(std::move(aFirmID)), fShortName(std::move(aShortName)),
      fFirmName(std::move(aFirmName)), fIndex(aIndex)
{
}

// Delegates to the name-taking constructor with the table's id and names.
TKoviChatFirm::TKoviChatFirm(TKoviChatManager* aChatManager, int aIndex, const TFirmTable& aItem)
    : TKoviChatFirm(aChatManager, aIndex, aItem.FirmID, aItem.ShortName, aItem.FirmName)
{
}

QString TKoviChatFirm::FirmCode() const
{
    // A short name of only blanks counts as blank; a non-blank one is returned untrimmed,
    // surrounding spaces included.
    return fShortName.trimmed().isEmpty() ? fFirmID : fShortName;
}

bool TKoviChatFirm::IsCurrencyMakler() const
{
    // Without a manager testSystem is false, so only "KOVI CURR" matches.
    return IsCurrencyMaklerName(fShortName, fChatManager && fChatManager->TestSystem());
}

void TKoviChatFirm::SetNames(const QString& aShortName, const QString& aFirmName)
{
    fShortName = aShortName;
    fFirmName = aFirmName;
}

namespace {

// Field is a pointer to one of the firm's name getters; FindFirmName and FindShortName differ only
// in which getter they pass.
template <class Field>
TKoviChatFirm* FindFirst(const TKoviChatFirmList& list, Field field, const QString& text)
{
    for (int i = 0; i < list.Count(); ++i) {
        // Indices come from the server's list and may have gaps; a missing one is skipped.
        TKoviChatFirm* firm = list.Find(i);
        // QString equality: exact and case-sensitive, with no trimming.
        if (firm && (firm->*field)() == text)
            return firm;
    }
    return nullptr;
}

} // namespace

TKoviChatFirm* TKoviChatFirmList::FindFirmName(const QString& aFirmName) const
{
    return FindFirst(*this, &TKoviChatFirm::FirmName, aFirmName);
}

TKoviChatFirm* TKoviChatFirmList::FindShortName(const QString& aShortName) const
{
    return FindFirst(*this, &TKoviChatFirm::ShortName, aShortName);
}
