/*
 * Checks a captured ticket's JSON and reads single values from it, both through ReadTicketJson.
 * ReadTicketJson classifies the text as invalid, not an object, or an object with its members.
 * TicketProblem turns that class into a message, then compares each deal-type member with the
 * capture's. TicketValue takes the text of the last member for an item.
 */
#include "server/trade_ticket.h"

#include "ticket/ticket_json.h"

#include <QStringList>

#include <vector>

namespace {

bool ReadMembers(const QString& json, std::vector<TTicketJsonMember>& members)
{
    // Invalid and not-an-object both count as failure, so TicketValue answers empty for either.
    return ReadTicketJson(json, members) == TTicketJsonKind::Object;
}

} // namespace

QString TicketProblem(const QString& json, const QString& headDealType)
{
    // An empty ticket passes before any parsing.
    if (json.isEmpty())
        return {};
    std::vector<TTicketJsonMember> members;
    switch (ReadTicketJson(json, members)) {
    case TTicketJsonKind::Invalid:
        return QStringLiteral("The ticket is not valid JSON");
    case TTicketJsonKind::NotObject:
        return QStringLiteral("The ticket must be a JSON object");
    case TTicketJsonKind::Object:
        break;
    }
    for (const TTicketJsonMember& member : members) {
        // The codes are compared through DealTypeFromCode, so two codes mapping to one deal type
        // agree; an empty deal-type member is skipped. With an empty headDealType the message
        // shows "(none)".
        if (member.Item == tiDealType && !member.Text.isEmpty() &&
            DealTypeFromCode(member.Text) != DealTypeFromCode(headDealType))
            return QStringLiteral("The ticket's deal type %1 differs from the capture's %2")
                .arg(member.Text, headDealType.isEmpty() ? QStringLiteral("(none)") : headDealType);
    }
    return {};
}

QString TicketValue(const QString& json, TTicketItem item)
{
    std::vector<TTicketJsonMember> members;
    if (!ReadMembers(json, members))
        return {};
    QString value;
    // The last of repeated keys counts, as in any JSON reader.
    for (const TTicketJsonMember& member : members)
        if (member.Item == item)
            value = member.Text;
    return value;
}
