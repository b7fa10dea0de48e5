#pragma once
// The ticket JSON: one object, a string member per set item. Written compact and pure ASCII;
// read in one pass that checks the whole text (any depth, no recursion) and keeps the members
// of the top-level object in document order.

#include "ticket/ticket_codes.h"

#include <QString>
#include <QStringView>

#include <vector>

// Members of the non-empty values in item order, keys from ItemJsonKeys, every character below
// 32 or above 127 as \uXXXX.
QString WriteTicketJson(const TTicketValues& values);

struct TTicketJsonMember {
    TTicketItem Item;
    QString Text;
};

enum class TTicketJsonKind { Invalid, Object, NotObject };

// For an object, its members with a known key (letter case ignored), in document order. A member
// value's text: a string's content; a number as written; "true" or "false"; empty for null, an
// object or an array.
TTicketJsonKind ReadTicketJson(QStringView json, std::vector<TTicketJsonMember>& members);

// The item of a JSON key, letter case ignored; -1 for an unknown key.
int TicketItemFromJsonKey(QStringView key);
