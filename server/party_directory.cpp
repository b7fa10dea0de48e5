/*
 * Resolves firm and dealer ids to the configured entry, then to a former one, and otherwise
 * creates a placeholder named by the id. Former entries live in deques, whose push_back keeps
 * existing elements' addresses valid for the index pointers. Results are cached by the id exactly
 * as given, while former entries are keyed by IdKey.
 */
#include "server/party_directory.h"

void TPartyDirectory::AddFormerFirm(TFirmConfig firm)
{
    const QString key = IdKey(firm.ID);
    // Either check skips the entry, so a configured firm or the first former one with that key
    // wins.
    if (fConfig.FindFirm(firm.ID) || fFirmIndex.contains(key))
        return;
    fFirms.push_back(std::move(firm));
    fFirmIndex.insert(key, &fFirms.back());
}

void TPartyDirectory::AddFormerUser(TUserConfig user)
{
    const QString key = IdKey(user.ID);
    if (fConfig.FindUser(user.ID) || fUserIndex.contains(key))
        return;
    fUsers.push_back(std::move(user));
    fUserIndex.insert(key, &fUsers.back());
}

const TFirmConfig* TPartyDirectory::Firm(const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    if (const TFirmConfig* seen = fFirmSeen.value(id))
        return seen;
    const TFirmConfig* firm = ResolveFirm(id);
    fFirmSeen.insert(id, firm);
    return firm;
}

const TFirmConfig* TPartyDirectory::ResolveFirm(const QString& id)
{
    if (const TFirmConfig* firm = fConfig.FindFirm(id))
        return firm;
    if (const TFirmConfig* former = fFirmIndex.value(IdKey(id)))
        return former;
    // The placeholder is built from the id alone, its third value being the id cut to 12
    // characters.
    AddFormerFirm({id, id, id.left(12)});
    return fFirmIndex.value(IdKey(id));
}

const TUserConfig* TPartyDirectory::User(const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    if (const TUserConfig* seen = fUserSeen.value(id))
        return seen;
    const TUserConfig* user = ResolveUser(id);
    fUserSeen.insert(id, user);
    return user;
}

const TUserConfig* TPartyDirectory::ResolveUser(const QString& id)
{
    if (const TUserConfig* user = fConfig.FindUser(id))
        return user;
    if (const TUserConfig* former = fUserIndex.value(IdKey(id)))
        return former;
    TUserConfig placeholder;
    placeholder.ID = id;
    placeholder.Name = id;
    AddFormerUser(std::move(placeholder));
    return fUserIndex.value(IdKey(id));
}
