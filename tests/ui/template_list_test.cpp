/*
 * Stores the phrase list in the Templates group of an INI file and converts shortcut codes to Qt
 * key sequences. Each phrase is one value whose key is its index times 65536 plus its shortcut
 * code: index 1 with Ctrl+B (0x4042) is 65536 + 0x4042 = 81474. Loading sorts keys as numbers,
 * takes the shortcut from the low 16 bits and skips keys that are not numbers. Saving rewrites the
 * whole group and reports a failed write.
 */
#include "ui/template_list.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test gets its own temporary folder, so the INI file starts empty.
struct TemplateStore : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath("Dealing.conf");
    QSettings settings{path, QSettings::IniFormat};
};

TEST_F(TemplateStore, SavesOneValuePerPhraseNamedByIndexAndShortcut)
{
    TTemplateList list;
    list.Add("Good morning", 0);
    list.Add("I BUY", TShortCutCode(scCtrl | 'B'));
    list.Add("NTG THERE", 0x70); // F1
    ASSERT_TRUE(list.SaveToRegistry(settings));

    // A second QSettings on the same file reads what the save left there.
    QSettings raw(path, QSettings::IniFormat);
    raw.beginGroup("Templates");
    QStringList names = raw.childKeys();
    QStringList expected = {"0", QString::number(65536 + 0x4042), QString::number(131072 + 0x70)};
    // The test does not rely on the order childKeys returns, so both lists are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(raw.value(QString::number(65536 + 0x4042)).toString(), "I BUY");
}

TEST_F(TemplateStore, SavingReplacesTheWholeGroup)
{
    // 983040 is 15 * 65536, a sixteenth phrase without a key that the one-phrase list no longer
    // has.
    settings.setValue("Templates/983040", "a stale phrase");
    settings.setValue("Interface/Other", "kept");
    TTemplateList list;
    list.Add("only", 0);
    ASSERT_TRUE(list.SaveToRegistry(settings));
    QSettings raw(path, QSettings::IniFormat);
    raw.beginGroup("Templates");
    EXPECT_EQ(raw.childKeys(), QStringList({"0"}));
    raw.endGroup();
    // Only the Templates group is replaced; other groups in the file stay.
    EXPECT_EQ(raw.value("Interface/Other").toString(), "kept");
}

TEST_F(TemplateStore, LoadsInTheOrderOfTheNumbersWithTheShortcutFromTheLowBits)
{
    // as strings "1310720" < "131073" < "655360" < "65536": the numbers give the dealer's order
    settings.setValue("Templates/655360", "eleventh");
    settings.setValue("Templates/1310720", "twenty-first");
    settings.setValue("Templates/65536", "second");
    settings.setValue("Templates/131073", "third, with a key");
    settings.setValue("Templates/not-a-number", "skipped");
    settings.setValue("Templates/5", "first");
    settings.sync();

    TTemplateList list;
    list.Add("replaced", 0);
    // Loading replaces the list, so "replaced" is gone. 5 is index 0 with shortcut 5, 131073 is
    // index 2 with shortcut 1, and 655360 is index 10; the gaps between indices close up.
    list.LoadFromRegistry(settings);
    const std::vector<TTemplate> expected = {
        {"first", 5}, {"second", 0}, {"third, with a key", 1}, {"eleventh", 0}, {"twenty-first", 0},
    };
    EXPECT_EQ(list.Items(), expected);
}

TEST_F(TemplateStore, RoundTripKeepsEveryTextAsItWas)
{
    TTemplateList list;
    // A CR LF inside the text, characters INI files treat specially, non-Latin text with '%', and
    // an empty phrase must all come back unchanged.
    list.Add("line one\r\nline two", 0);
    list.Add("@Variant(odd) = ; # [x]", TShortCutCode(scShift | scAlt | '1'));
    list.Add(QString::fromUtf8("Доброе утро, 100%"), 0);
    list.Add(QString(), TShortCutCode(scCtrl | 0x71));
    ASSERT_TRUE(list.SaveToRegistry(settings));

    QSettings again(path, QSettings::IniFormat);
    TTemplateList loaded;
    loaded.LoadFromRegistry(again);
    EXPECT_EQ(loaded.Items(), list.Items());
}

TEST_F(TemplateStore, AMissingGroupLeavesTheListAsItIs)
{
    TTemplateList list;
    list.Add("kept", 3);
    list.LoadFromRegistry(settings);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Text(0), "kept");
    EXPECT_EQ(list.GetShortCut(0), 3);
}

TEST(TemplateStoreFailure, AStoreThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Dealing.conf");
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be: not even root writes it
    QSettings settings(path, QSettings::IniFormat);
    TTemplateList list;
    list.Add("phrase", 0);
    // The failure comes back as false, and the list in memory is left as it was.
    EXPECT_FALSE(list.SaveToRegistry(settings));
    EXPECT_EQ(list.Count(), 1);
}

// scCtrl is 0x4000, as Ctrl+B = 0x4042 in the store test shows; modifiers are ORed over the key's
// code. Every row must convert both ways.
TEST(ShortCutCode, StoredCodesAndKeySequencesMeet)
{
    const struct {
        TShortCutCode code;
        QKeySequence key;
    } rows[] = {
        {TShortCutCode(scCtrl | 'A'), QKeySequence(Qt::CTRL | Qt::Key_A)},
        {0x70, QKeySequence(Qt::Key_F1)},
        {TShortCutCode(scShift | scCtrl | 0x7B), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F12)},
        {TShortCutCode(scAlt | '7'), QKeySequence(Qt::ALT | Qt::Key_7)},
        {0x65, QKeySequence(Qt::KeypadModifier | Qt::Key_5)},
        {TShortCutCode(scCtrl | 0x6B), QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Plus)},
        {0x2E, QKeySequence(Qt::Key_Delete)},
        {TShortCutCode(scCtrl | 0xBC), QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {0x87, QKeySequence(Qt::Key_F24)},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ShortCutToKeySequence(r.code), r.key) << r.code;
        EXPECT_EQ(KeySequenceToShortCut(r.key), r.code) << r.key.toString().toStdString();
    }
    // Shift gives the symbol of the key; the stored code names the key
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Exclam)),
              TShortCutCode(scShift | scCtrl | '1'));
    // Enter is not in the table, so only this direction is checked: it gets the code 0x0D.
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_Enter)), 0x0D);
    // nothing, and keys without a code
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
    EXPECT_TRUE(ShortCutToKeySequence(TShortCutCode(scCtrl | 0x07)).isEmpty());
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_VolumeUp)), 0);
    // ShortCutText is the platform's native text for the same key sequence.
    EXPECT_EQ(ShortCutText(TShortCutCode(scCtrl | 'B')), QKeySequence(Qt::CTRL | Qt::Key_B).toString(QKeySequence::NativeText));
}

} // namespace
