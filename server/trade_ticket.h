#pragma once
// What the server reads in a captured ticket: that it is a JSON object whose deal type agrees
// with the capture's, and the values the order system needs.

#include "ticket/ticket_codes.h"

#include <QString>

// Why a capture's ticket cannot be kept; empty when it can. No ticket at all is fine.
QString TicketProblem(const QString& json, const QString& headDealType);

// The stored value of one item; empty when the ticket lacks it or is not an object.
QString TicketValue(const QString& json, TTicketItem item);
