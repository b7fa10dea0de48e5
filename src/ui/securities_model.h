#pragma once
// The securities of the exchange as the server's securities file lists them: a table kept sorted
// by SECURITYID with the text fields SECURITYID, NAME, SHORTNAME, SECTYPE, PREVWAPRICE and ACCINT.
// The repo and spot ticket frames look securities up in it.
//
// The file is text in the ANSI code page, one security per line, fields separated by ";". A first
// line naming the fields (it holds "SECURITYID") says their order; without it they come in the
// order above. Missing trailing fields are empty; lines without a SECURITYID are skipped.

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <vector>

class TSecsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { colSecurityId, colName, colShortName, colSecType, colPrevWaPrice, colAccInt, colCount };
    using TRecord = std::array<QString, colCount>;

    explicit TSecsTableModel(QObject* parent = nullptr);

    // "SECURITYID", "NAME", ... in column order; also each column's header id (Qt::UserRole).
    static const QStringList& FieldNames();

    // Empties the table (the file is fetched anew with every logon).
    void Close();
    // Replaces the content with the file's; returns the number of securities.
    int LoadFromFile(const QByteArray& content);
    int LoadFromLines(const QStringList& lines);

    // The row of that SECURITYID (exact), or -1.
    int Locate(const QString& securityId) const;
    const TRecord& Record(int row) const { return fRecords[size_t(row)]; }
    QString Field(int row, TColumn column) const { return fRecords[size_t(row)][size_t(column)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

private:
    std::vector<TRecord> fRecords;
    std::array<QString, colCount> fHeaders;
};
