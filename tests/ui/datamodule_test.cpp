// The data module's shared pieces: the securities table from the server's file, the pictures.
#include "protocol/ansi.h"
#include "ui/datamodule.h"
#include "ui/securities_model.h"

#include <QAbstractItemModelTester>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Five data lines give 3 rows because the line with an empty SECURITYID and the blank line are
// dropped. Rows are ordered by id, so AFLT < RU000A105RH2 < SBER puts AFLT at row 0 and SBER at
// row 2, and extra columns such as EXTRA are ignored.
TEST(SecuritiesTable, FilledFromTheFileSortedByIdAndLookedUp)
{
    TSecsTableModel model;
    // The tester checks the model's consistency on each change and stops the test at the first
    // breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The Cyrillic text goes through ansi::FromUnicode, so the colName check also covers reading
    // those bytes back.
    const QByteArray file = ansi::FromUnicode(QStringLiteral(
        "SECTYPE;SECURITYID;NAME;SHORTNAME;ACCINT;PREVWAPRICE;EXTRA\r\n"
        "1;SBER;Сбербанк ПАО ао;Сбербанк;0;301.5;x\r\n"
        "6;RU000A105RH2;Сбербанк ПАО 001Р-SBERD;СберБ Б1Р;12.77;98.64\r\n"
        ";;no id here\r\n"
        "1;AFLT;Аэрофлот\r\n"
        "\r\n"));
    EXPECT_EQ(model.LoadFromFile(file), 3);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.Field(0, TSecsTableModel::colSecurityId), QStringLiteral("AFLT"));
    EXPECT_EQ(model.Field(0, TSecsTableModel::colShortName), QString()); // missing fields are empty
    const int sber = model.Locate(QStringLiteral("SBER"));
    ASSERT_EQ(sber, 2);
    EXPECT_EQ(model.Field(sber, TSecsTableModel::colName), QStringLiteral("Сбербанк ПАО ао"));
    EXPECT_EQ(model.Field(sber, TSecsTableModel::colPrevWaPrice), QStringLiteral("301.5"));
    EXPECT_EQ(model.Field(sber, TSecsTableModel::colAccInt), QStringLiteral("0"));
    // Lookup is case-sensitive: "sber" finds no row and gives -1.
    EXPECT_EQ(model.Locate(QStringLiteral("sber")), -1);
    // Under Qt::UserRole the header returns the file's column name, NAME for column 1.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("NAME"));
    // Close empties the model back to zero rows.
    model.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(SecuritiesTable, TheSampleServerFileLoads)
{
    QFile file(QStringLiteral(KOVI_SOURCE_DIR "/server/sample-files/Files/FOND/SECS"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TChatDataModule module;
    // The sample file holds 21 securities; Instance() returns the module just constructed.
    EXPECT_EQ(module.LoadSecurities(file.readAll()), 21);
    EXPECT_GE(module.SecsDataSet()->Locate(QStringLiteral("GAZP")), 0);
    EXPECT_EQ(TChatDataModule::Instance(), &module);
}

TEST(ImageCollection, ThirtyFourNamedPicturesInTwoResolutions)
{
    TImageCollection images;
    ASSERT_EQ(images.Count(), 34);
    // Indices follow the order of Names(): setup is first at 0 and hangup_send last at 33, and an
    // unknown name gives -1.
    EXPECT_EQ(TImageCollection::IndexOf(QStringLiteral("setup")), 0);
    EXPECT_EQ(TImageCollection::IndexOf(QStringLiteral("hangup_send")), 33);
    EXPECT_EQ(TImageCollection::IndexOf(QStringLiteral("nothing")), -1);
    for (const QString& name : TImageCollection::Names()) {
        const QPixmap small = images.Pixmap(name);
        const QPixmap large = images.Pixmap(name, true);
        ASSERT_FALSE(small.isNull()) << qPrintable(name);
        EXPECT_EQ(small.size(), QSize(16, 16)) << qPrintable(name);
        EXPECT_EQ(large.size(), QSize(32, 32)) << qPrintable(name);
        // Something is drawn: not every pixel transparent.
        const QImage image = large.toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0;
        // More than 40 of the 1024 pixels of the 32x32 image must be non-transparent.
        EXPECT_GT(opaque, 40) << qPrintable(name);
    }
}

} // namespace
