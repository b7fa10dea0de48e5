#pragma once
// What the server reads in a captured ticket: that it is a JSON object whose deal type agrees
// with the capture's, the values the order system needs, and the ticket as the other side of the
// deal sees it.

#include "ticket/ticket_codes.h"

#include <QString>

// Why a capture's ticket cannot be kept; empty when it can. No ticket at all is fine.
QString TicketProblem(const QString& json, const QString& headDealType);

// The stored value of one item; empty when the ticket lacks it or is not an object.
QString TicketValue(const QString& json, TTicketItem item);

// The counterparty's view: the side is the opposite one, and our requisites are theirs. An empty
// or unreadable ticket stays as it is.
QString MirroredTicket(const QString& json);
