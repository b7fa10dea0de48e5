/*
 * Builds the standard-phrase menu and splits phrase text for sending. StandardPhraseMenuItems
 * numbers phrases without a shortcut from &0 to &9 and indents all other phrases by four spaces.
 * Captions double each '&', while Text keeps the phrase as written. FillStandardPhraseMenu
 * replaces the menu's actions and leaves off a key that is owned elsewhere or already taken.
 * StandardPhraseParts cuts the text at each CR.
 */
#include "ui/standard_phrases.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

TEST(StandardPhraseMenu, NumbersTheFirstTenWithoutAKeyAndKeepsThePhraseInTheData)
{
    std::vector<TTemplate> phrases;
    for (int i = 0; i < 12; ++i)
        phrases.push_back({QStringLiteral("phrase %1").arg(i), 0});
    // Placed second, so its shortcut takes it out of the numbering while phrase 1 still gets &1.
    phrases.insert(phrases.begin() + 1, {"R&D ask", TShortCutCode(scCtrl | 'R')});
    const std::vector<TPhraseMenuItem> items = StandardPhraseMenuItems(phrases);
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(items[0].Caption, "&0. phrase 0");
    EXPECT_EQ(items[1].Caption, "    R&&D ask");
    EXPECT_EQ(items[1].Text, "R&D ask");
    EXPECT_EQ(items[1].ShortCut, TShortCutCode(scCtrl | 'R'));
    EXPECT_EQ(items[2].Caption, "&1. phrase 1");
    EXPECT_EQ(items[10].Caption, "&9. phrase 9");
    EXPECT_EQ(items[11].Caption, "    phrase 10");
    EXPECT_EQ(items[12].Text, "phrase 11");
}

TEST(StandardPhraseMenu, KeysOwnedElsewhereAreLeftOff)
{
    QMenu menu;
    menu.addAction("stale");
    const std::vector<TTemplate> phrases = {
        {"mine", TShortCutCode(scCtrl | 'M')},
        {"window's", TShortCutCode(scCtrl | 'S')},
        {"same as mine", TShortCutCode(scCtrl | 'M')},
    };
    FillStandardPhraseMenu(&menu, phrases, [](const QKeySequence& key) {
        return key == QKeySequence(Qt::CTRL | Qt::Key_S);
    });
    // The stale action is gone, so filling starts from an empty menu.
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_TRUE(actions[1]->shortcut().isEmpty());
    // Ctrl+M was taken by the first phrase, so the duplicate keeps its action but loses the key.
    EXPECT_TRUE(actions[2]->shortcut().isEmpty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(actions[i]->data().toString(), phrases[i].Text);
        EXPECT_TRUE(actions[i]->property("koviStandardPhrase").toBool());
    }
}

TEST(StandardPhraseParts, EachCarriageReturnSendsAndNothingIsLost)
{
    const struct {
        const char* text;
        QList<TPhrasePart> parts;
    } rows[] = {
        {"NTG THERE", {{"NTG THERE\n", false}}},
        {"ends with LF\n", {{"ends with LF\n", false}}},
        {"ends with CR LF\r\n", {{"ends with CR LF", true}}},
        {"ends with CR\r", {{"ends with CR", true}}},
        {"first\r\nsecond", {{"first", true}, {"second\n", false}}},
        {"a\r\nb\r\nc\r\n", {{"a", true}, {"b", true}, {"c", true}}},
        {"two\nlines", {{"two\nlines\n", false}}},
        {"\r\n", {{"", true}}},
        {"", {{"\n", false}}},
    };
    // A part flagged true ends at a CR, drops any LF after it, and is sent. Text after the last
    // CR, or text with no CR, becomes one unsent part ending in a LF, so a trailing CR LF adds no
    // empty part.
    for (const auto& r : rows)
        EXPECT_EQ(StandardPhraseParts(QString::fromLatin1(r.text)), r.parts) << r.text;
}

} // namespace
