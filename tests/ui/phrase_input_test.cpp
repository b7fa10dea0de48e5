// The phrase box's typing rules on a real box (offscreen), keys sent through the widget's event
// path, with a talk that is simulated by the hooks: sending puts a phrase "in flight" until the test
// acknowledges it.
#include "ui/phrase_input.h"

#include "talk/abbreviations.h"
#include "talk/talk_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct PhraseBox : ::testing::Test {
    TPhraseEdit box;
    TAbbreviations table;
    TTalkController controller{&box};
    bool canSend = true;
    bool caps = false;
    int talk = 7;
    QStringList sent;
    int beeps = 0;
    TPhraseInput input{&box, &controller,
                       {[this] { return canSend; }, [this] { Send(); }, [this] { return caps; },
                        [this] { return talk; }}};

    PhraseBox()
    {
        table.Add("gm", "GOOD MORNING");
        controller.SetAbbreviations(&table);
        box.OnBeep = [this] { ++beeps; };
    }

    // What the window's Send phrase does with a talk: the text leaves, the box empties on delivery.
    void Send()
    {
        sent << box.toPlainText();
        canSend = false;
    }
    void Acknowledge()
    {
        box.clear();
        canSend = true;
    }
    QString Text() const { return box.toPlainText(); }
};

TEST_F(PhraseBox, KeysAreSwallowedWhileThePhraseCannotBeSent)
{
    canSend = false;
    QTest::keyClicks(&box, "abc");
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(sent.isEmpty());
    canSend = true;
    QTest::keyClicks(&box, "abc");
    EXPECT_EQ(Text(), "abc");
}

TEST_F(PhraseBox, EnterSendsAndWithAModifierBreaksTheLine)
{
    QTest::keyClicks(&box, "first");
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&box, "second");
    QTest::keyClick(&box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(Text(), "first\nsecond\n");
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(sent, QStringList({"first\nsecond\n"}));
    EXPECT_EQ(Text(), "first\nsecond\n"); // no line break added by the Enter that sent
}

TEST_F(PhraseBox, CapsLockUpperCasesLettersOnly)
{
    caps = true;
    QTest::keyClicks(&box, "buy 5 mio!");
    EXPECT_EQ(Text(), "BUY 5 MIO!");
}

TEST_F(PhraseBox, HoldsNineHundredCharactersWhateverWayTheyCome)
{
    box.setPlainText(QString(kMaxPhraseLength - 2, u'x'));
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, "abc");
    EXPECT_EQ(Text().size(), kMaxPhraseLength);
    EXPECT_TRUE(Text().endsWith("ab"));
    EXPECT_EQ(beeps, 1);

    // a paste that does not fit is refused whole, one that fits replaces the selection
    QApplication::clipboard()->setText("12");
    box.moveCursor(QTextCursor::End);
    box.paste();
    EXPECT_EQ(Text().size(), kMaxPhraseLength);
    EXPECT_EQ(beeps, 2);
    box.moveCursor(QTextCursor::End);
    box.moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
    box.moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
    box.paste();
    EXPECT_TRUE(Text().endsWith("x12"));
    EXPECT_EQ(Text().size(), kMaxPhraseLength);

    EXPECT_FALSE(input.InsertText("NTG THERE"));
    EXPECT_EQ(beeps, 3);
}

TEST_F(PhraseBox, PastedControlCharactersBecomeSpacesAndLineBreaksStay)
{
    EXPECT_EQ(TPhraseEdit::CleanPastedText(QString::fromUtf8("a\tb\x01" "c\r\nd\re\u2028f\x7f")),
              QString::fromUtf8("a b c\nd\ne\nf "));
    QApplication::clipboard()->setText("I BUY\r\n1 MIO\x1b");
    box.paste();
    EXPECT_EQ(Text(), "I BUY\n1 MIO ");
}

TEST_F(PhraseBox, AStandardPhraseGoesThroughTheTypingRules)
{
    caps = true;
    input.InsertStandardPhrase("{gm all\r\n");
    EXPECT_EQ(sent, QStringList({"GOOD MORNING ALL"}));
    EXPECT_FALSE(input.HasPending());

    Acknowledge();
    caps = false;
    input.InsertStandardPhrase("ntg there");
    EXPECT_EQ(Text(), "ntg there\n");
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(PhraseBox, TheRestAfterAnEnterWaitsForTheAcknowledgementAndIsNotLost)
{
    input.InsertStandardPhrase("I SELL\r\nAT 92.50\r\nOK?");
    EXPECT_EQ(sent, QStringList({"I SELL"}));
    EXPECT_TRUE(input.HasPending());
    input.DeliverPending(); // still in flight
    EXPECT_EQ(sent.size(), 1);

    Acknowledge();
    talk = 8; // another talk is shown: the rest waits for its own
    input.DeliverPending();
    EXPECT_EQ(Text(), "");
    talk = 7;
    input.DeliverPending();
    EXPECT_EQ(sent, QStringList({"I SELL", "AT 92.50"}));

    Acknowledge();
    input.DeliverPending();
    EXPECT_EQ(Text(), "OK?\n");
    EXPECT_FALSE(input.HasPending());
}

TEST_F(PhraseBox, AStandardPhraseCannotBeTypedIntoABoxThatTakesNothing)
{
    canSend = false;
    input.InsertStandardPhrase("I BUY\r\n");
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(input.HasPending());
    canSend = true;
    input.DeliverPending();
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(sent.isEmpty());
}

} // namespace
