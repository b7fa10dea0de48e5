/*
 * Keeps the main window's layout between sessions: the four grids' column layouts, the designed
 * layouts in the def_ files and the splitter pane sizes. The constructor captures each grid's
 * designed layout first; WriteDefaultLayouts writes those captures out, and RestoreDefaultLayouts
 * reads the files back, falling back to the captures. Views maps an index to a grid, so every loop
 * covers the same four grids in the same order. Panel sizes are stored unscaled and pass through
 * ScaleValue and UnScaleValue on the way to and from the splitters. ComputeDefaultLayout scales
 * the designed widths to the centre's width against a 1300-pixel design.
 */
#include "ui/form_main_layout.h"

#include "diag/data_folders.h"
#include "diag/error.h"
#include "diag/logging.h"
#include "settings/positions.h"
#include "ui/base_window.h"
#include "ui/blotter_view.h"
#include "ui/firms_view.h"
#include "ui/form_main_pages.h"
#include "ui/talks_view.h"
#include "ui/trades_view.h"

#include <QDir>
#include <QSettings>
#include <QSplitter>

namespace {

// The designed proportions are for a centre this wide (no dock shown).
constexpr qint64 kDesignWidth = 1300;
// The ticket panel's full width; within kTicketSnap of it, a scaled-down ticket snaps back to
// full.
constexpr int kTicketWidth = 370;
constexpr int kTicketSnap = 30;
constexpr int kTalkTextWidth = 500;
// The floor the ticket panel is squeezed to when the talk text lacks room.
constexpr int kMinTicketWidth = 100;
// The talk list still shows its buttons and the firm code.
constexpr int kTalkListWidth = 150;

// The width a splitter lets the panel shrink to.
int LeastWidth(const QWidget* aPanel)
{
    // Both limits can bind, so the larger one is the real floor.
    return qMax(aPanel->minimumWidth(), aPanel->minimumSizeHint().width());
}

// Scales a designed width to the centre's width, in 64 bits so the product cannot overflow,
// truncating: Proportion(200, 1950) = 390000 / 1300 = 300.
int Proportion(int aValue, int aWidth)
{
    return int(qint64(aValue) * aWidth / kDesignWidth);
}

} // namespace

// Bad indexes and sizes of zero or less are ignored, which lets a stored 0 leave a pane alone. The
// other panes split the rest equally: a total of 1000 over three panes with pane 0 set to 300
// gives 300, 350, 350.
void SetPaneSize(QSplitter* aSplitter, int aIndex, int aSize)
{
    if (!aSplitter || aIndex < 0 || aIndex >= aSplitter->count() || aSize <= 0)
        return;
    QList<int> sizes = aSplitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    // A splitter not yet laid out reports sizes summing to 0, so its own extent is used instead.
    if (total <= 0)
        total = aSplitter->orientation() == Qt::Horizontal ? aSplitter->width() : aSplitter->height();
    const int others = sizes.size() - 1;
    const int rest = qMax(0, total - aSize);
    for (int i = 0; i < sizes.size(); ++i)
        sizes[i] = i == aIndex ? aSize : (others > 0 ? rest / others : 0);
    aSplitter->setSizes(sizes);
}

int PaneSize(const QSplitter* aSplitter, int aIndex)
{
    if (!aSplitter || aIndex < 0 || aIndex >= aSplitter->count())
        return 0;
    // Returns 0 for a splitter never shown; CapturePanelSizes relies on that.
    return aSplitter->sizes().value(aIndex);
}

// Must run before any stored layout is applied, or fDesigned would hold the user's layout instead
// of the designed one.
TMainFormLayout::TMainFormLayout(TMainFormPages& aPages) : fPages(aPages), fFolder(GetDataFolder(dfRoaming))
{
    for (int i = 0; i < kViewCount; ++i) {
        const TView view = Views(i);
        fDesigned[size_t(i)] = CaptureLayout(*view.Grid->View(), *view.Grid->Model(), view.WithSort);
    }
}

// Any index other than 0 to 2 gives the contacts grid; only the talks grid is captured without its
// sort.
TMainFormLayout::TView TMainFormLayout::Views(int aIndex) const
{
    switch (aIndex) {
    case 0: return {"Blotter", fPages.Blotter(), true};
    case 1: return {"Trades", fPages.Trades(), true};
    case 2: return {"Talks", fPages.Talks(), false};
    default: return {"Firms", fPages.Firms(), true};
    }
}

QString TMainFormLayout::DefaultFileName(const QString& aViewName) const
{
    // For example "Blotter" gives def_Blotter.ini inside the folder.
    return QDir(fFolder).filePath(QStringLiteral("def_%1.ini").arg(aViewName));
}

bool TMainFormLayout::WriteDefaultLayouts() const
{
    // mkpath also creates missing parent folders; on failure nothing is written.
    if (!QDir().mkpath(fFolder)) {
        LogException(EKoviError(QStringLiteral("The folder \"%1\" could not be created").arg(fFolder)), false);
        return false;
    }
    bool ok = true;
    for (int i = 0; i < kViewCount; ++i)
        ok = WriteLayoutFile(DefaultFileName(QString::fromLatin1(Views(i).Name)), fDesigned[size_t(i)]) && ok;
    return ok;
}

void TMainFormLayout::RestoreDefaultLayouts()
{
    for (int i = 0; i < kViewCount; ++i) {
        const TView view = Views(i);
        const std::optional<TGridLayout> read = ReadLayoutFile(DefaultFileName(QString::fromLatin1(view.Name)));
        // A missing or unreadable file falls back to the captured design.
        ApplyLayout(*view.Grid->View(), *view.Grid->Model(), read ? *read : fDesigned[size_t(i)], view.WithSort);
    }
}

void TMainFormLayout::LoadViewLayouts(QSettings& aStore)
{
    for (int i = 0; i < kViewCount; ++i) {
        const TView view = Views(i);
        const QString group = QStringLiteral("Interface/%1View").arg(QString::fromLatin1(view.Name));
        // A grid with no stored group keeps the layout it has.
        if (const std::optional<TGridLayout> layout = LoadLayout(aStore, group))
            ApplyLayout(*view.Grid->View(), *view.Grid->Model(), *layout, view.WithSort);
    }
}

void TMainFormLayout::SaveViewLayouts(QSettings& aStore) const
{
    for (int i = 0; i < kViewCount; ++i) {
        const TView view = Views(i);
        const QString group = QStringLiteral("Interface/%1View").arg(QString::fromLatin1(view.Name));
        SaveLayout(aStore, group, CaptureLayout(*view.Grid->View(), *view.Grid->Model(), view.WithSort));
    }
}

QSplitter* TMainFormLayout::TicketSplitter() const
{
    QWidget* panel = fPages.TalkPanel();
    // Found by object name among the panel's descendants; null when there is no panel.
    return panel ? panel->findChild<QSplitter*>(QStringLiteral("TicketSplitter")) : nullptr;
}

int TMainFormLayout::CtrlPanelHeight() const
{
    // Pane 1 of the vertical blotter splitter is the lower part, the control panel.
    return PaneSize(fPages.BlotterSplitter(), 1);
}

int TMainFormLayout::FirmsPanelWidth() const
{
    return PaneSize(fPages.TalksSplitter(), 0);
}

int TMainFormLayout::TalkListWidth() const
{
    return PaneSize(fPages.ChatSplitter(), 0);
}

int TMainFormLayout::TicketPanelWidth() const
{
    const QSplitter* splitter = TicketSplitter();
    // The ticket panel is the last pane of its splitter.
    return splitter ? PaneSize(splitter, splitter->count() - 1) : 0;
}

void TMainFormLayout::ApplyPanelSizes(const TPositions& aPositions)
{
    // Stored sizes are unscaled pixels; ScaleValue turns them into screen pixels first.
    SetPaneSize(fPages.BlotterSplitter(), 1, ScaleValue(aPositions.CtrlPanelHeight()));
    SetPaneSize(fPages.TalksSplitter(), 0, ScaleValue(aPositions.FirmsPanelWidth()));
    SetPaneSize(fPages.ChatSplitter(), 0, ScaleValue(aPositions.TalksPanelWidth()));
    if (QSplitter* tickets = TicketSplitter())
        SetPaneSize(tickets, tickets->count() - 1, ScaleValue(aPositions.TicketPanelWidth()));
}

void TMainFormLayout::CapturePanelSizes(TPositions& aPositions) const
{
    // A size of 0 means the window never had a geometry (never shown): keep what was stored.
    if (const int height = CtrlPanelHeight())
        aPositions.SetCtrlPanelHeight(UnScaleValue(height));
    if (const int width = FirmsPanelWidth())
        aPositions.SetFirmsPanelWidth(UnScaleValue(width));
    if (const int width = TalkListWidth())
        aPositions.SetTalksPanelWidth(UnScaleValue(width));
    if (const int width = TicketPanelWidth())
        aPositions.SetTicketPanelWidth(UnScaleValue(width));
}

void TMainFormLayout::ComputeDefaultLayout(bool aWidth, bool aHeight, TPositions& aPositions)
{
    if (!aWidth && !aHeight)
        return;
    QWidget* centre = fPages.CenterDock();
    if (aWidth) {
        const int width = centre->width();
        // The contacts are never narrower than their header needs for its whole text and toolbar
        // (on two lines), and get the header's one line when the talk list can spare it. What they
        // take beyond their proportion comes off the talk list first (while it still shows the
        // buttons and the firm code), so the ticket and the talk text keep theirs.
        const int firmsShare = Proportion(200, width);
        const int talksShare = Proportion(230, width);
        const int talksLeast = qMin(talksShare, qMax(LeastWidth(fPages.TalkListPanel()), ScaleValue(kTalkListWidth)));
        const int spare = talksShare - talksLeast;
        int firms = qMax(firmsShare, LeastWidth(fPages.FirmsPanel()));
        const int oneLine = fPages.FirmsHeader()->sizeHint().width();
        // One line only when what it needs beyond the share fits in the talk list's spare.
        if (oneLine > firms && oneLine - firmsShare <= spare)
            firms = oneLine;
        // The talk list gives back what the contacts took beyond their share, but never drops
        // below talksLeast.
        const int talks = qMax(talksLeast, talksShare - (firms - firmsShare));
        const int full = ScaleValue(kTicketWidth);
        int ticket = qMin(full, Proportion(kTicketWidth, width));
        // If ScaleValue leaves values unchanged, a centre 1200 wide gives Proportion 341, more
        // than 370 - 30 = 340, so the ticket snaps to 370.
        if (ticket > full - ScaleValue(kTicketSnap))
            ticket = full;
        // The talk text keeps a useful width: the ticket panel gives up what it lacks.
        const int text = width - firms - talks - ticket;
        const int wanted = Proportion(kTalkTextWidth, width) - ScaleValue(kTicketSnap);
        if (text < wanted)
            ticket = qMax(kMinTicketWidth, ticket - (wanted - text));
        SetPaneSize(fPages.TalksSplitter(), 0, firms);
        SetPaneSize(fPages.ChatSplitter(), 0, talks);
        if (QSplitter* tickets = TicketSplitter())
            SetPaneSize(tickets, tickets->count() - 1, ticket);
        // Stored unscaled, the same unit as the stored sizes.
        aPositions.SetDefault_FirmsPanelWidth(UnScaleValue(firms));
        aPositions.SetDefault_TalksPanelWidth(UnScaleValue(talks));
        aPositions.SetDefault_TicketPanelWidth(UnScaleValue(ticket));
    }
    if (aHeight) {
        // The control panel's default is half the centre's height.
        const int height = centre->height() / 2;
        SetPaneSize(fPages.BlotterSplitter(), 1, height);
        aPositions.SetDefault_CtrlPanelHeight(UnScaleValue(height));
    }
}
