/*
 * Holds one snapshot row per active talk for the negotiations grid, newest first. TTalkRow::From
 * copies what the grid shows from a talk and picks its buttons with TalkButtonsFor. The row keeps
 * the talk's pointer only for identity, for lookups with RowOf and TalkAt, and as a drag and sort
 * value. Mutators check the row index and return quietly when it is out of range. SetLastPhrase
 * and SetNewEvent also skip unchanged values, so no change is reported for them.
 * RelabelIncomingCalls rewrites the last-phrase text of ringing incoming calls with consecutive
 * letters.
 */
#include "ui/talks_model.h"

#include "core/firm.h"
#include "i18n/localize.h"

namespace {

std::vector<TColumnDef> TalksColumns()
{
    return {
        {QStringLiteral("TalksViewBtnsColumn"), QString()},
        {QStringLiteral("TalksViewIDColumn"), QString(), true, false},
        {QStringLiteral("TalksViewUsrColumn"), QStringLiteral("User name"), true, false},
        {QStringLiteral("TalksViewFirmColumn"), QStringLiteral("Firm code")},
        {QStringLiteral("TalksViewSubjectColumn"), QStringLiteral("Subject")},
        {QStringLiteral("TalksViewLastPhraseColumn"), QStringLiteral("Cpty. last phrase")},
        {QStringLiteral("TalksViewWordColumn"), QStringLiteral("Have word"), false, true, Qt::AlignCenter},
    };
}

} // namespace

TTalkButtons TalkButtonsFor(bool aConnected, TTalkState aState, TDirection aDirection, bool aMyTalk, bool aHasWord)
{
    // A disconnected client, or a talk that is not the dealer's own, always gets only the
    // move-to-blotter button, whatever its state.
    if (!aConnected || !aMyTalk)
        return tbMoveToBlotter;
    // In a ringing call, the direction decides: incoming gives Answer with Hang Up, outgoing gives
    // the hang-up-call button.
    if (aState == tsCall)
        return aDirection == dIncoming ? tbAnswerHangUp : tbHangUpCall;
    if (aState == tsTalk)
        return aHasWord ? tbHangUpSend : tbHangUpRecv;
    // Any state other than ringing or running (for example an ended talk) falls back to
    // move-to-blotter.
    return tbMoveToBlotter;
}

QColor TalkRowColor(bool aHardWord, bool aFocused)
{
    if (aHardWord)
        return aFocused ? QColor(0x6A, 0x6F, 0xAF) : QColor(0x7B, 0x86, 0xBC);
    return aFocused ? QColor(0xFD, 0x9F, 0x28) : QColor(0xCD, 0x76, 0x0C);
}

QChar IncomingCallLetter(int aIndex)
{
    // Indexes 0 to 25 give 'A' to 'Z'; from 26 on, the code counts up from the space character, so
    // 26 gives ' ' and 27 gives '!'.
    return aIndex < 26 ? QChar(u'A' + aIndex) : QChar(char16_t(u' ' + (aIndex - 26)));
}

TTalkRow TTalkRow::From(const TKoviChatTalk& aTalk, bool aConnected)
{
    TTalkRow row;
    row.Talk = &aTalk;
    row.UserName = aTalk.CpUserName();
    // A talk without a firm shows an empty firm code.
    row.FirmCode = aTalk.CpFirm() ? aTalk.CpFirm()->ShortName() : QString();
    row.Subject = aTalk.Subject();
    row.LastPhrase = aTalk.LastPhrase();
    row.State = aTalk.State();
    row.Direction = aTalk.CallDirection();
    row.HasWord = aTalk.HasWord();
    row.HardWord = aTalk.HardWord();
    row.NewEvent = aTalk.NewEventFlag();
    row.Buttons = TalkButtonsFor(aConnected, aTalk.State(), aTalk.CallDirection(), aTalk.IsMyTalk(), aTalk.HasWord());
    return row;
}

TTalksModel::TTalksModel(QObject* parent) : TGridModel(TalksColumns(), parent)
{
    setObjectName(QStringLiteral("TalksModel"));
}

int TTalksModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(fRows.size());
}

Qt::ItemFlags TTalksModel::flags(const QModelIndex& index) const
{
    // Only real cells can be dragged; mimeTypes names the single type the drag offers.
    return TGridModel::flags(index) | (index.isValid() ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QStringList TTalksModel::mimeTypes() const
{
    return {QStringLiteral("application/x-kovi-talk")};
}

QVariant TTalksModel::data(const QModelIndex& index, int role) const
{
    // Indexes must be valid and top-level, so a stale index after a removal yields an empty value
    // instead of reading past fRows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TTalkRow& row = fRows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // Display and sort share the column values; tvID gives the talk's address as a number, which
    // sorts rows by identity.
    case KoviRole::Sort:
        switch (index.column()) {
        case tvID: return quintptr(row.Talk);
        case tvUsr: return row.UserName;
        case tvFirm: return row.FirmCode;
        case tvSubject: return row.Subject;
        case tvLastPhrase: return row.LastPhrase;
        // The word column displays nothing as text, since its checkbox comes from CheckStateRole,
        // but it still sorts by HasWord.
        case tvWord: return role == KoviRole::Sort ? QVariant(row.HasWord) : QVariant();
        default: return {};
        }
    case Qt::CheckStateRole:
        return index.column() == tvWord ? QVariant(row.HasWord ? Qt::Checked : Qt::Unchecked) : QVariant();
    // Normal and focused backgrounds depend only on the word mode, so the view can paint the
    // focused row from its own role.
    case Qt::BackgroundRole: return TalkRowColor(row.HardWord, false);
    case KoviRole::FocusedBackground: return TalkRowColor(row.HardWord, true);
    case Qt::ForegroundRole: return QColor(Qt::black);
    case KoviRole::Object: return QVariant::fromValue(quintptr(row.Talk));
    case KoviRole::NewEvent: return row.NewEvent;
    case KoviRole::Buttons: return int(row.Buttons);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Columns()[index.column()].Alignment);
    default: return {};
    }
}

int TTalksModel::RowOf(const TKoviChatTalk* aTalk) const
{
    // Linear search by pointer identity; it returns -1 when the talk has no row.
    for (int i = 0; i < int(fRows.size()); ++i)
        if (fRows[i].Talk == aTalk)
            return i;
    return -1;
}

const TTalkRow* TTalksModel::Row(int aRow) const
{
    return aRow >= 0 && aRow < int(fRows.size()) ? &fRows[aRow] : nullptr;
}

const TKoviChatTalk* TTalksModel::TalkAt(int aRow) const
{
    const TTalkRow* row = Row(aRow);
    return row ? row->Talk : nullptr;
}

void TTalksModel::InsertTop(const TTalkRow& aRow)
{
    beginInsertRows({}, 0, 0);
    // New talks go in at index 0, which keeps the newest row on top.
    fRows.insert(fRows.begin(), aRow);
    endInsertRows();
}

void TTalksModel::SetRow(int aRow, const TTalkRow& aValue)
{
    if (aRow < 0 || aRow >= int(fRows.size()))
        return;
    fRows[aRow] = aValue;
    RowChanged(aRow);
}

void TTalksModel::ReplaceRow(int aRow, const TTalkRow& aValue)
{
    if (aRow < 0 || aRow >= int(fRows.size()))
        return;
    // The row is removed and then inserted again at the same index, so attached views see a
    // removal and an insertion rather than a data change.
    RemoveRow(aRow);
    beginInsertRows({}, aRow, aRow);
    fRows.insert(fRows.begin() + aRow, aValue);
    endInsertRows();
}

void TTalksModel::RemoveRow(int aRow)
{
    if (aRow < 0 || aRow >= int(fRows.size()))
        return;
    beginRemoveRows({}, aRow, aRow);
    fRows.erase(fRows.begin() + aRow);
    endRemoveRows();
}

void TTalksModel::SetLastPhrase(int aRow, const QString& aText)
{
    if (aRow < 0 || aRow >= int(fRows.size()) || fRows[aRow].LastPhrase == aText)
        return;
    fRows[aRow].LastPhrase = aText;
    RowChanged(aRow);
}

void TTalksModel::SetNewEvent(int aRow, bool aValue)
{
    if (aRow < 0 || aRow >= int(fRows.size()) || fRows[aRow].NewEvent == aValue)
        return;
    fRows[aRow].NewEvent = aValue;
    RowChanged(aRow);
}

void TTalksModel::Clear()
{
    beginResetModel();
    fRows.clear();
    endResetModel();
}

void RelabelIncomingCalls(TTalksModel& aModel)
{
    aModel.BeginBatch();
    const QString text = GetConst(QStringLiteral("IncomingCall"));
    int counter = 0;
    // The counter advances only on ringing incoming rows. For example, with row 0 ringing, row 1
    // running and row 2 ringing, row 0 gets 'A' and row 2 gets 'B'.
    for (int i = 0; i < aModel.rowCount(); ++i) {
        const TTalkRow* row = aModel.Row(i);
        if (!row->IsRingingHere())
            continue;
        QString label = text;
        // Only the first "%s" is replaced by the letter; a text without one is used unchanged.
        const qsizetype at = label.indexOf(QStringLiteral("%s"));
        if (at >= 0)
            label.replace(at, 2, IncomingCallLetter(counter));
        aModel.SetLastPhrase(i, label);
        ++counter;
    }
    aModel.EndBatch();
}
