// Pieces the main window is laid out and drawn with: the header row above a panel, which wraps
// instead of cutting a label or folding a toolbar, and the watch that re-renders what was drawn
// at one screen density when the window meets another.
#include "ui/header_row.h"
#include "ui/screen_density_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A widget that asks for exactly this size.
class TBox : public QWidget {
public:
    TBox(QSize aHint, QWidget* parent) : QWidget(parent), fHint(aHint) {}
    QSize sizeHint() const override { return fHint; }

private:
    QSize fHint;
};

} // namespace

TEST(HeaderRow, WrapsRatherThanCutsAndNeverGetsNarrowerThanItsWidestPart)
{
    // A label, a toolbar, and a status label kept at the right edge.
    QWidget header;
    auto* layout = new THeaderRowLayout(&header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new TBox({100, 20}, &header);
    auto* toolbar = new TBox({200, 20}, &header);
    auto* status = new TBox({50, 20}, &header);
    layout->AddLeading(label);
    layout->AddTrailing(status);
    layout->AddLeading(toolbar); // added late, still ahead of the trailing one
    header.show();

    EXPECT_EQ(layout->sizeHint(), QSize(358, 20));
    EXPECT_EQ(layout->minimumSize().width(), 200);
    const struct {
        int Width;
        int Lines;
        int Height;
        QRect Label, Toolbar, Status;
    } cases[] = {
        {400, 1, 20, {0, 0, 100, 20}, {104, 0, 200, 20}, {350, 0, 50, 20}},
        // No room left for the status: it goes to the right edge of a line below.
        {304, 2, 44, {0, 0, 100, 20}, {104, 0, 200, 20}, {254, 24, 50, 20}},
        // The toolbar does not fit beside the label: it takes the next line, the status beside it.
        {300, 2, 44, {0, 0, 100, 20}, {0, 24, 200, 20}, {250, 24, 50, 20}},
        {200, 3, 68, {0, 0, 100, 20}, {0, 24, 200, 20}, {150, 48, 50, 20}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout->LineCount(c.Width), c.Lines) << c.Width;
        EXPECT_EQ(layout->heightForWidth(c.Width), c.Height) << c.Width;
        layout->setGeometry(QRect(0, 0, c.Width, c.Height));
        EXPECT_EQ(label->geometry(), c.Label) << c.Width;
        EXPECT_EQ(toolbar->geometry(), c.Toolbar) << c.Width;
        EXPECT_EQ(status->geometry(), c.Status) << c.Width;
    }
    // A hidden widget takes no room.
    status->hide();
    EXPECT_EQ(layout->sizeHint(), QSize(304, 20));
}

TEST(ScreenDensityWatch, AnnouncesAChangeOfDensityAndNothingElse)
{
    QWidget window;
    auto* watch = new TScreenDensityWatch(&window);
    TScreenDensityWatch::TDensity density{1, 96};
    watch->SetProbe([&](const QWidget*) { return density; });
    QSignalSpy changed(watch, &TScreenDensityWatch::densityChanged);
    window.show();

    // The window moves between screens.
    const struct {
        TScreenDensityWatch::TDensity To;
        bool Announced;
    } moves[] = {
        {{1, 96}, false},  // a screen like the last
        {{2, 96}, true},   // twice the pixels
        {{2, 96}, false},
        {{2, 120}, true},  // another logical DPI
        {{1, 96}, true},   // back
    };
    for (const auto& move : moves) {
        density = move.To;
        const qsizetype before = changed.size();
        QEvent event(QEvent::ScreenChangeInternal);
        QCoreApplication::sendEvent(&window, &event);
        EXPECT_EQ(changed.size() - before, move.Announced ? 1 : 0) << move.To.PixelRatio << ' ' << move.To.LogicalDpi;
    }
    EXPECT_EQ(watch->Density(), (TScreenDensityWatch::TDensity{1, 96}));

    // The desktop's scaling changes under the window: its screen says so.
    ASSERT_NE(window.screen(), nullptr);
    density = {1, 144};
    Q_EMIT window.screen()->logicalDotsPerInchChanged(144);
    EXPECT_EQ(changed.size(), 4);
}
