#pragma once
// The contacts: row i shows firm i of the manager's firm list, as the manager last described it.
// Rows hold copies of the few values shown, so the view never reaches into a list the manager
// rebuilds.

#include "ui/view_columns.h"

enum TFirmsColumn : int { fcOnline = 0, fcName, fcFullName, fcId, fcCallBtn };

struct TFirmRow {
    bool Online = false;
    bool OwnFirm = false;
    QString FirmID, FullName, ShortName;
};

class TFirmsModel : public TGridModel {
public:
    explicit TFirmsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // A new list: the rows are sized at once and filled by SetFirmInfo before EndUpdate.
    void BeginUpdate(int aCount);
    void EndUpdate();
    // A firm past the announced count gets a row of its own.
    void SetFirmInfo(int aIndex, const TFirmRow& aRow);
    void SetFirmOnline(int aIndex, bool aOnline);
    const TFirmRow* Row(int aIndex) const;

private:
    std::vector<TFirmRow> fRows;
    int fUpdateDepth = 0;
};
