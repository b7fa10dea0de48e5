#pragma once
// Firms and dealers by id, as stored talks and trades name them: the configured ones, and those
// that only an earlier configuration had (the database keeps them), so that old talks and trades
// still show their names after a firm or dealer left the configuration.

#include "server/server_config.h"

#include <QHash>

#include <deque>

class TPartyDirectory {
public:
    explicit TPartyDirectory(const TServerConfig& config) : fConfig(config) {}

    // Firms and dealers known from earlier runs; the configuration's own take precedence.
    void AddFormerFirm(TFirmConfig firm);
    void AddFormerUser(TUserConfig user);

    // Null for an empty id. An id known nowhere (a database edited by hand) gets an entry named
    // by the id itself, so that what names it is still served.
    const TFirmConfig* Firm(const QString& id);
    const TUserConfig* User(const QString& id);

private:
    // The lookups behind Firm and User.
    const TFirmConfig* ResolveFirm(const QString& id);
    const TUserConfig* ResolveUser(const QString& id);

    const TServerConfig& fConfig;
    std::deque<TFirmConfig> fFirms; // stable addresses
    std::deque<TUserConfig> fUsers;
    QHash<QString, const TFirmConfig*> fFirmIndex; // former ones, by IdKey
    QHash<QString, const TUserConfig*> fUserIndex;
    // Every id as stored, once looked up: a database names the same few ids many times.
    QHash<QString, const TFirmConfig*> fFirmSeen;
    QHash<QString, const TUserConfig*> fUserSeen;
};
