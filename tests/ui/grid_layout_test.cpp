// Column layouts kept by column name: a round trip through the settings store (a restart), an
// older layout that lacks a column, columns that must stay hidden, and files that are not layouts.
#include "../ticket/print_qstring.h"

#include "ui/blotter_view.h"
#include "ui/grid_layout.h"
#include "ui/trades_view.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Walks the header by visual position, maps each position to its logical column and skips hidden
// ones. The names therefore follow the order the user dragged, not the model's order.
QStringList VisibleOrder(const TGridView& view)
{
    QStringList names;
    const QHeaderView* header = view.View()->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            names << view.Model()->Columns()[logical].Name;
    }
    return names;
}

} // namespace

TEST(GridLayout, ALayoutSurvivesARestartThroughTheSettingsStore)
{
    // The directory and the store inside it are removed when the test ends.
    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("store.ini"));
    TGridLayout saved;
    {
        TBlotterView view;
        QHeaderView* header = view.View()->horizontalHeader();
        header->moveSection(header->visualIndex(bcSubj), 0);
        view.View()->setColumnHidden(bcEMail, true);
        header->resizeSection(bcCounterpart, 222);
        view.View()->sortByColumn(bcFirm, Qt::AscendingOrder);
        // The captured layout holds the move to the front, the hidden e-mail column, the 222 px
        // width and the sort on the firm column.
        saved = CaptureLayout(*view.View(), *view.Model(), true);
        QSettings store(storePath, QSettings::IniFormat);
        SaveLayout(store, QStringLiteral("Interface/BlotterView"), saved);
    }
    QSettings store(storePath, QSettings::IniFormat);
    const std::optional<TGridLayout> loaded = LoadLayout(store, QStringLiteral("Interface/BlotterView"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, saved);

    TBlotterView view;
    ApplyLayout(*view.View(), *view.Model(), *loaded, true);
    // Applying the loaded layout to a new view and capturing it again must give back the same
    // layout.
    EXPECT_EQ(CaptureLayout(*view.View(), *view.Model(), true), saved);
    EXPECT_EQ(VisibleOrder(view).first(), QStringLiteral("BlotterViewSubjColumn"));
    EXPECT_FALSE(VisibleOrder(view).contains(QStringLiteral("BlotterViewEMailColumn")));
    EXPECT_EQ(view.View()->horizontalHeader()->sectionSize(bcCounterpart), 222);
    EXPECT_EQ(view.View()->horizontalHeader()->sortIndicatorSection(), bcFirm);
}

TEST(GridLayout, AColumnTheLayoutDoesNotKnowTakesItsDesignedPlace)
{
    // A blotter layout from before "Number of tickets", another from before the order columns.
    TBlotterView blotter;
    TGridLayout old = CaptureLayout(*blotter.View(), *blotter.Model(), false);
    // Removing the column imitates a layout saved before that column existed.
    old.Columns.removeIf([](const TGridLayout::TColumn& c) { return c.Name == "BlotterViewTradesColumn"; });
    TBlotterView restored;
    ApplyLayout(*restored.View(), *restored.Model(), old, false);
    // The missing column lands at visual index 3, its place in the designed order.
    EXPECT_EQ(VisibleOrder(restored).indexOf(QStringLiteral("BlotterViewTradesColumn")), 3);

    TTradesView trades;
    TGridLayout older = CaptureLayout(*trades.View(), *trades.Model(), false);
    older.Columns.removeIf([](const TGridLayout::TColumn& c) {
        return c.Name == "TradesViewOrderNoColumn" || c.Name == "TradesViewMatchQtyColumn" ||
               c.Name == "TradesViewStatusTextColumn";
    });
    // The dealer had moved the firm to the front meanwhile.
    older.Columns.move(11, 0);
    TTradesView after;
    ApplyLayout(*after.View(), *after.Model(), older, false);
    const QStringList order = VisibleOrder(after);
    EXPECT_EQ(order.first(), QStringLiteral("TradesViewCpFirmColumn"));
    // Missing columns are placed relative to their designed neighbours rather than at fixed
    // indices: OrderNo directly after CptyFirmID, and StatusText two places after OrderNo, even
    // though the firm column was moved.
    EXPECT_EQ(order.indexOf(QStringLiteral("TradesViewOrderNoColumn")),
              order.indexOf(QStringLiteral("TradesViewCptyFirmIDColumn")) + 1);
    EXPECT_EQ(order.indexOf(QStringLiteral("TradesViewStatusTextColumn")),
              order.indexOf(QStringLiteral("TradesViewOrderNoColumn")) + 2);
}

TEST(GridLayout, HiddenColumnsStayHiddenAndAnEmptyLayoutLeavesTheGridUsable)
{
    TBlotterView view;
    TGridLayout layout;
    // Every known column is marked visible with width 0.
    for (const TColumnDef& column : view.Model()->Columns())
        layout.Columns.append({column.Name, true, 0});
    // A name the model lacks must be ignored without breaking the apply.
    layout.Columns.append({QStringLiteral("NoSuchColumn"), true, 50});
    ApplyLayout(*view.View(), *view.Model(), layout, true);
    // The object column stays hidden although the layout asks for it.
    EXPECT_TRUE(view.View()->isColumnHidden(view.BlotterModel()->ObjectColumn()));
    // A width of 0 gives the header's default section size instead of a zero-width column.
    EXPECT_EQ(view.View()->horizontalHeader()->sectionSize(bcID), view.View()->horizontalHeader()->defaultSectionSize());

    for (TGridLayout::TColumn& column : layout.Columns)
        column.Visible = false;
    // With every column hidden, the grid still shows ID and Subj, while FirmId stays hidden.
    ApplyLayout(*view.View(), *view.Model(), layout, true);
    EXPECT_FALSE(view.View()->isColumnHidden(bcID));
    EXPECT_FALSE(view.View()->isColumnHidden(bcSubj));
    EXPECT_TRUE(view.View()->isColumnHidden(bcFirmId));
}

TEST(GridLayout, FilesThatAreNotLayoutsAreKeptAsideAndDefaultsApply)
{
    QTemporaryDir dir;
    TTradesView view;
    const TGridLayout designed = CaptureLayout(*view.View(), *view.Model(), true);
    const QString path = dir.filePath(QStringLiteral("def_Trades.ini"));
    // A written layout reads back equal. A file that does not exist reads as an empty optional.
    ASSERT_TRUE(WriteLayoutFile(path, designed));
    EXPECT_EQ(ReadLayoutFile(path), designed);
    EXPECT_FALSE(ReadLayoutFile(dir.filePath(QStringLiteral("missing.ini"))));

    // The cases are binary bytes, an ini file of another kind, a layout without Version, a width
    // that is not a number, and a line that is not a key=value pair.
    const QList<QByteArray> bad = {
        QByteArray("\x00\x01\x02garbage", 10),
        "[General]\nwindowState=@ByteArray(abc)\n",
        "[KoviGridLayout]\nColumn=TradesViewIDColumn,1,80\n",           // no version
        "[KoviGridLayout]\nVersion=1\nColumn=TradesViewIDColumn,1,wide\n", // width not a number
        "[KoviGridLayout]\nVersion=1\njust text\n",
    };
    // Each case overwrites the same path in turn; the inner scope closes the file before it is
    // read.
    for (const QByteArray& bytes : bad) {
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        // A failed read renames the file to path plus ".bad" with its bytes unchanged. The
        // original path is then gone, so the next case starts from a fresh file.
        EXPECT_FALSE(ReadLayoutFile(path)) << bytes.toStdString();
        EXPECT_FALSE(QFile::exists(path));
        QFile aside(path + QStringLiteral(".bad"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes) << "kept as it was";
    }
    // A later version's extra keys are passed over.
    EXPECT_TRUE(TGridLayout::FromText("[KoviGridLayout]\nVersion=2\nFilter=x\nColumn=A,1,10\n"));

    // A folder where the file should be: the write fails and says so.
    const QString folder = dir.filePath(QStringLiteral("def_Blotter.ini"));
    // A folder stands at the file's path, so the write has to fail, and it returns false.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(WriteLayoutFile(folder, designed));
}
