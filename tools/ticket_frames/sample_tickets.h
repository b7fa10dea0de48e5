#pragma once
// Filled tickets of every deal type (the worked examples of the frames) and a few securities,
// for trying the frames by hand and for their pictures.

#include "ticket/ticket_codes.h"

#include <QString>

class QStandardItemModel;
class QObject;

// The ticket JSON of a filled ticket of the deal type; "{}" for dtUnknown.
QString SampleTicketJson(TDealType DealType);
// A securities table in the shape of the data module's (SECURITYID, NAME, SHORTNAME, ...).
QStandardItemModel* NewSampleSecurities(QObject* Parent);
