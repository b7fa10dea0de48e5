#pragma once
// The main window's layout kept between sessions: the four grids' column layouts (settings store
// group "Interface/<view>", keyed by column name so older layouts migrate), the designed layouts
// written to "def_<name>.ini" for the factory reset, and the panel sizes (the control panel's
// height, the contacts, talk list and ticket panel widths) with their defaults computed from the
// window's size.

#include "ui/grid_layout.h"

#include <QString>

#include <array>

class QSettings;
class QSplitter;
class QWidget;
class TGridView;
class TMainFormPages;
class TPositions;

class TMainFormLayout {
public:
    explicit TMainFormLayout(TMainFormPages& aPages);

    // The folder of the def_ files (the per-user folder by default).
    void SetFolder(const QString& aFolder) { fFolder = aFolder; }
    const QString& Folder() const { return fFolder; }
    QString DefaultFileName(const QString& aViewName) const;

    // The designed layouts of the four grids into the def_ files, before any stored one is
    // applied; false when one could not be written (logged).
    bool WriteDefaultLayouts() const;
    // The def_ files back (a file that is not a layout is kept aside, the designed one used).
    void RestoreDefaultLayouts();

    void LoadViewLayouts(QSettings& aStore);
    void SaveViewLayouts(QSettings& aStore) const;

    // Panel sizes to and from the settings (unscaled pixels; 0 leaves a panel as it is).
    void ApplyPanelSizes(const TPositions& aPositions);
    void CapturePanelSizes(TPositions& aPositions) const;

    // The designed proportions for the centre's size now: widths when aWidth, the control
    // panel's height when aHeight; applied, and stored as the settings' defaults.
    void ComputeDefaultLayout(bool aWidth, bool aHeight, TPositions& aPositions);

    // Sizes of the panels as the splitters hold them (tests, pictures).
    int CtrlPanelHeight() const;
    int FirmsPanelWidth() const;
    int TalkListWidth() const;
    int TicketPanelWidth() const;

private:
    struct TView {
        const char* Name;     // "Blotter": file def_Blotter.ini, group Interface/BlotterView
        TGridView* Grid;
        bool WithSort;
    };
    TView Views(int aIndex) const;
    static constexpr int kViewCount = 4;
    // The talk panel's ticket splitter, when the panel has one.
    QSplitter* TicketSplitter() const;

    TMainFormPages& fPages;
    QString fFolder;
    // The designed layouts, taken before anything stored was applied.
    std::array<TGridLayout, kViewCount> fDesigned;
};

// The splitter's pane at aIndex set to aSize, the others sharing the rest in their proportions.
void SetPaneSize(QSplitter* aSplitter, int aIndex, int aSize);
int PaneSize(const QSplitter* aSplitter, int aIndex);
