/*
 * Holds the securities file as rows of six text fields sorted by SECURITYID and exposes them to Qt
 * views. LoadFromFile decodes the ANSI bytes and splits them into lines. LoadFromLines maps each
 * line's fields to columns, drops rows without an id, sorts them and swaps the result in within
 * one model reset. Locate binary-searches that sort. Header display texts start as the field names
 * and can be renamed through setHeaderData, while Qt::UserRole keeps the field name.
 */
#include "ui/securities_model.h"

#include "protocol/ansi.h"

#include <QRegularExpression>

#include <algorithm>

const QStringList& TSecsTableModel::FieldNames()
{
    static const QStringList names = {QStringLiteral("SECURITYID"), QStringLiteral("NAME"),
                                      QStringLiteral("SHORTNAME"),  QStringLiteral("SECTYPE"),
                                      QStringLiteral("PREVWAPRICE"), QStringLiteral("ACCINT")};
    return names;
}

TSecsTableModel::TSecsTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    setObjectName(QStringLiteral("SecsDataSet"));
    for (int i = 0; i < colCount; ++i)
        fHeaders[size_t(i)] = FieldNames()[i];
}

void TSecsTableModel::Close()
{
    // No reset signals when there is nothing to clear.
    if (fRecords.empty())
        return;
    beginResetModel();
    fRecords.clear();
    endResetModel();
}

int TSecsTableModel::LoadFromFile(const QByteArray& content)
{
    // CRLF is tried before the single characters so it splits only once. Any empty line left over,
    // such as after a final line break, has no SECURITYID and is skipped.
    return LoadFromLines(ansi::ToUnicode(content).split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
}

int TSecsTableModel::LoadFromLines(const QStringList& lines)
{
    // Where each file field goes; -1 for a field the table does not keep.
    std::vector<int> map;
    int first = 0;
    // The header line is recognised by a field named SECURITYID in any letter case; e.g.
    // "NAME;SECURITYID;PRICE" maps to 1, 0, -1, and PRICE is ignored.
    if (!lines.isEmpty() && lines[0].split(u';').contains(QStringLiteral("SECURITYID"), Qt::CaseInsensitive)) {
        for (const QString& name : lines[0].split(u';')) {
            const int column = int(FieldNames().indexOf(name.trimmed().toUpper()));
            map.push_back(column);
        }
        first = 1;
    } else {
        for (int i = 0; i < colCount; ++i)
            map.push_back(i);
    }
    std::vector<TRecord> records;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u';');
        TRecord record;
        // Fields beyond the map are ignored and missing ones stay empty.
        for (int f = 0; f < fields.size() && f < int(map.size()); ++f) {
            if (map[size_t(f)] >= 0)
                record[size_t(map[size_t(f)])] = fields[f].trimmed();
        }
        if (!record[colSecurityId].isEmpty())
            records.push_back(std::move(record));
    }
    // Stable, so duplicate ids keep their file order; Locate then finds the first of them.
    std::stable_sort(records.begin(), records.end(), [](const TRecord& a, const TRecord& b) {
        return a[colSecurityId] < b[colSecurityId];
    });
    beginResetModel();
    fRecords = std::move(records);
    endResetModel();
    return int(fRecords.size());
}

int TSecsTableModel::Locate(const QString& securityId) const
{
    // Relies on the same QString ordering as the sort in LoadFromLines; a partial id finds no row.
    const auto it = std::lower_bound(fRecords.begin(), fRecords.end(), securityId,
                                     [](const TRecord& r, const QString& id) { return r[colSecurityId] < id; });
    if (it == fRecords.end() || (*it)[colSecurityId] != securityId)
        return -1;
    return int(it - fRecords.begin());
}

int TSecsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fRecords.size());
}

int TSecsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant TSecsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= colCount)
        return {};
    // The three roles return the same text.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::UserRole)
        return Field(index.row(), TColumn(index.column()));
    return {};
}

QVariant TSecsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows, and sections outside the columns, fall back to the base class's header data.
    if (orientation != Qt::Horizontal || section < 0 || section >= colCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return fHeaders[size_t(section)];
    if (role == Qt::UserRole)
        return FieldNames()[section];
    return {};
}

bool TSecsTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= colCount || role != Qt::DisplayRole)
        return false;
    fHeaders[size_t(section)] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}
