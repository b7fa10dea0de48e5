/*
 * Feeds the blotter grid with one row per talk. BlotterColumns lays out the designed columns, then
 * the shared ticket columns, then a hidden identity column, in the order TBlotterColumn numbers
 * them. CellData answers each cell per role: display text from Text, sort values from Raw (falling
 * back to the text), ticket cells from the ticket helpers, and the new-event flag for any column.
 * CompareObjects gives a quick ordering for the two default sort columns; status and direction
 * texts come from the language tables here.
 */
#include "ui/blotter_model.h"

#include "core/firm.h"
#include "core/talk.h"
#include "ticket/ticket.h"
#include "ui/grid_texts.h"
#include "ui/ticket_columns.h"

#include <QColor>

#include <iterator>

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

std::vector<TColumnDef> BlotterColumns()
{
    // Defaults: shown, customizable, left-aligned; only the arguments that differ are given below.
    const auto col = [](const char* name, const char* caption, bool hidden = false, bool customizable = true,
                        Qt::Alignment alignment = kLeft) {
        return TColumnDef{QLatin1String(name), QString::fromUtf8(caption), hidden, customizable, alignment};
    };
    // The order of this list must match TBlotterColumn, because the enum values are used as column
    // indices.
    std::vector<TColumnDef> columns = {
        col("BlotterViewIDColumn", "Call ID"),
        col("BlotterViewCallDirectionColumn", "Direction", false, true, kCentre),
        col("BlotterViewTalkStateColumn", "Status"),
        col("BlotterViewTradesColumn", "Number of tickets", false, true, kRight),
        col("BlotterViewStartColumn", "Start", false, true, kCentre),
        col("BlotterViewFinishColumn", "Stop", false, true, kCentre),
        col("BlotterViewUserColumn", "User"),
        col("BlotterViewEMailColumn", "E-mail"),
        col("BlotterViewCounterpartColumn", "Counterparty"),
        col("BlotterViewCPEmailColumn", "Cpty. E-mail"),
        col("BlotterViewCpUserIDColumn", "Cpty. ID"),
        col("BlotterViewFirmIdColumn", "Firm code", true),
        col("BlotterViewFirmColumn", "Firm"),
        col("BlotterViewCpFirmIDColumn", "Firm ID"),
        col("BlotterViewSubjColumn", "Subject"),
    };
    // The ticket columns start at bcFirstTicketColumn, which CellData relies on when subtracting
    // it.
    for (TColumnDef& column : TicketColumnDefs(QStringLiteral("BlotterView")))
        columns.push_back(std::move(column));
    // Appended last so that ObjectColumn(), columnCount() - 1, finds it; empty caption, hidden and
    // not customizable.
    columns.push_back(col("BlotterViewObjColumn", "", true, false));
    return columns;
}

QVariant Raw(const TKoviChatTalk& talk, int column)
{
    // Typed values sort numerically or chronologically where text would not; for example, ID 10
    // would sort before ID 9 as text. An invalid QVariant tells CellData to sort by text instead.
    switch (column) {
    case bcID: return talk.TalkID();
    case bcCallDirection: return talk.CallDirection() == dOutgoing;
    case bcTrades: return qulonglong(talk.CapturedTrades().size());
    case bcStart: return talk.TalkStart();
    case bcFinish: return talk.TalkEnd();
    default: return {};
    }
}

QString Text(const TKoviChatTalk& talk, int column)
{
    switch (column) {
    // A negative ID shows as an empty cell, matching RefreshTalk, which leaves such talks out.
    case bcID: return talk.TalkID() < 0 ? QString() : talk.TalkIDAsString();
    case bcCallDirection: return CallDirectionText(talk.CallDirection() == dOutgoing);
    case bcTalkState: return BlotterStatusText(BlotterStatusWord(talk));
    case bcTrades: return talk.CapturedTrades().empty() ? QString() : QString::number(talk.CapturedTrades().size());
    case bcStart: return GridDateTime(talk.TalkStart());
    // An end time at or before the epoch counts as not finished and shows empty.
    case bcFinish: return talk.TalkEnd() > QDateTime::fromMSecsSinceEpoch(0) ? GridDateTime(talk.TalkEnd()) : QString();
    case bcUser: return talk.ThisUserName();
    case bcEMail: return talk.ThisUserEMail();
    case bcCounterpart: return talk.CpUserName();
    case bcCPEmail: return talk.CpUserEMail();
    case bcCpUserID: return talk.CpUserID();
    // A talk without a counterparty firm gets empty firm cells.
    case bcFirm: return talk.CpFirm() ? talk.CpFirm()->ShortName() : QString();
    case bcCpFirmID: return talk.CpFirm() ? talk.CpFirm()->FirmID() : QString();
    case bcSubj: return talk.Subject();
    default: return {};
    }
}

} // namespace

QString BlotterStatusWord(const TKoviChatTalk& aTalk)
{
    // A cancelled talk shows "Cancel" whatever its own status word says.
    return aTalk.State() == tsIsCancelled ? QStringLiteral("Cancel") : aTalk.StatusWord();
}

QString BlotterStatusText(const QString& aStatusWord)
{
    // words and texts are parallel: index i of one belongs to index i of the other, so both must
    // keep the same order. For example, "Confirm" at index 2 gives "BlotterStatusConfirm",
    // "Confirmation...".
    static const QString words[] = {
        QStringLiteral("Call"),     QStringLiteral("Deal"),   QStringLiteral("Confirm"), QStringLiteral("Talk"),
        QStringLiteral("Withdraw"), QStringLiteral("Finish"), QStringLiteral("Reject"),  QStringLiteral("Cancel"),
    };
    static const TGridTexts texts({
        {"BlotterStatusCall", "Call..."},
        {"BlotterStatusDeal", "Deal"},
        {"BlotterStatusConfirm", "Confirmation..."},
        {"BlotterStatusTalk", "Negotiation..."},
        {"BlotterStatusWithdraw", "Withdrawn"},
        {"BlotterStatusFinish", "Finished"},
        {"BlotterStatusReject", "Call rejected"},
        {"BlotterStatusCancel", "Call cancelled"},
    });
    for (int i = 0; i < int(std::size(words)); ++i)
        if (words[i] == aStatusWord)
            return texts.Text(i);
    // An unknown or empty status word gives an empty text.
    return {};
}

QString CallDirectionText(bool aOutgoing)
{
    static const TGridTexts texts({
        {"CallDirectionOutgoing", "Outgoing call"},
        {"CallDirectionIncoming", "Incoming call"},
    });
    // Index 0 is the outgoing entry and 1 the incoming one, as listed above.
    return texts.Text(aOutgoing ? 0 : 1);
}

TBlotterModel::TBlotterModel(QObject* parent) : TObjectGridModel(BlotterColumns(), parent)
{
    setObjectName(QStringLiteral("BlotterModel"));
}

void TBlotterModel::RefreshTalk(const TKoviChatTalk* aTalk)
{
    // A null talk, or one with a negative ID, is skipped.
    if (aTalk && aTalk->TalkID() >= 0)
        Refresh(aTalk);
}

QVariant TBlotterModel::CellData(const void* aObject, int aColumn, int aRole) const
{
    const auto& talk = *static_cast<const TKoviChatTalk*>(aObject);
    // The identity column carries the object's address as an integer for display and sort only, so
    // the row can be found again.
    if (aColumn == ObjectColumn())
        return aRole == Qt::DisplayRole || aRole == KoviRole::Sort ? QVariant(quintptr(aObject)) : QVariant();
    if (aRole == KoviRole::NewEvent)
        return talk.NewEventFlag();
    // Ticket columns index TicketColumns() by offset; an offset beyond that list gives an invalid
    // value.
    if (aColumn >= bcFirstTicketColumn) {
        const auto& columns = TicketColumns();
        const size_t i = size_t(aColumn - bcFirstTicketColumn);
        return i < columns.size() ? TicketCellData(talk.Ticket(), columns[i], aRole) : QVariant();
    }
    switch (aRole) {
    case Qt::DisplayRole: return Text(talk, aColumn);
    case KoviRole::Sort: {
        const QVariant raw = Raw(talk, aColumn);
        return raw.isValid() ? raw : QVariant(Text(talk, aColumn));
    }
    // The direction column is the only one with a tooltip, which repeats its text.
    case Qt::ToolTipRole: return aColumn == bcCallDirection ? QVariant(Text(talk, aColumn)) : QVariant();
    default: return {};
    }
}

int TBlotterModel::CompareObjects(const void* aA, const void* aB, int aColumn) const
{
    const auto& a = *static_cast<const TKoviChatTalk*>(aA);
    const auto& b = *static_cast<const TKoviChatTalk*>(aB);
    if (aColumn == bcStart)
        return a.TalkStart() < b.TalkStart() ? -1 : a.TalkStart() > b.TalkStart();
    if (aColumn == bcID)
        return a.TalkID() < b.TalkID() ? -1 : a.TalkID() > b.TalkID();
    // Every other column answers kNoFastCompare, meaning no quick comparison is offered.
    return kNoFastCompare;
}
