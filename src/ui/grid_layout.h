#pragma once
// The column layout of a grid in a text of our own keyed by column name: which columns show, in
// which order and how wide, and the sorting. Being keyed by name, a layout saved before a column
// existed still applies, and the new column takes its designed place next to its designed
// neighbour. Layouts live in the settings store ("Interface/<view>") and, for the designed
// defaults, in "def_<name>.ini" files of the per-user folder.
//
//     [KoviGridLayout]
//     Version=1
//     Sort=BlotterViewStartColumn,desc
//     Column=BlotterViewIDColumn,1,110      (name, shown, width) in visual order

#include <QList>
#include <QString>

#include <optional>

class QSettings;
class QTableView;
class TGridModel;

struct TGridLayout {
    struct TColumn {
        QString Name;
        bool Visible = true;
        int Width = 0;
        bool operator==(const TColumn&) const = default;
    };
    QList<TColumn> Columns;
    QString SortColumn; // empty: not sorted
    Qt::SortOrder SortOrder = Qt::AscendingOrder;

    QByteArray ToText() const;
    // Null for a text that is not a layout of this kind (nothing of it is taken then).
    static std::optional<TGridLayout> FromText(const QByteArray& aText);
    bool operator==(const TGridLayout&) const = default;
};

// The layout the view shows now; without aWithSort the sorting is left out.
TGridLayout CaptureLayout(const QTableView& aView, const TGridModel& aModel, bool aWithSort);
// Applies a layout: known columns in its order, columns it does not name at their designed place
// with their designed visibility, columns never offered kept hidden, zero widths repaired, at
// least one column left visible.
void ApplyLayout(QTableView& aView, const TGridModel& aModel, const TGridLayout& aLayout, bool aWithSort);

// The settings store's copy under the group (e.g. "Interface/BlotterView").
void SaveLayout(QSettings& aStore, const QString& aGroup, const TGridLayout& aLayout);
// Null when there is none; an unreadable one is removed and logged.
std::optional<TGridLayout> LoadLayout(QSettings& aStore, const QString& aGroup);

// A layout file replaced whole; false (and logged) when it could not be written.
bool WriteLayoutFile(const QString& aPath, const TGridLayout& aLayout);
// Null when the file is missing; a file that is not a layout is renamed to "<name>.bad" (an
// older one of that name is replaced), logged, and null returned so that defaults apply.
std::optional<TGridLayout> ReadLayoutFile(const QString& aPath);
