// Abbreviations typed into a real phrase box (an offscreen QPlainTextEdit): keys and characters
// go through the widget's event path, as the dealer's keyboard would send them.
#include "talk/abbreviations.h"
#include "talk/talk_controller.h"
#include "ticket/print_qstring.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <variant>

namespace {

using TStroke = std::variant<Qt::Key, const char*>; // a key, or text typed character by character

class TalkControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fController.SetAbbreviations(&fTable);
        fController.OnBeep = [this] { ++fBeeps; };
    }

    void Type(std::initializer_list<TStroke> strokes)
    {
        for (const TStroke& stroke : strokes) {
            if (const auto* key = std::get_if<Qt::Key>(&stroke))
                QTest::keyClick(&fEdit, *key);
            else
                QTest::keyClicks(&fEdit, QString::fromUtf8(std::get<const char*>(stroke)));
        }
    }
    void SetText(const QString& text)
    {
        fEdit.setPlainText(text);
        fEdit.moveCursor(QTextCursor::End);
    }
    void SetCaret(int position)
    {
        QTextCursor cursor = fEdit.textCursor();
        cursor.setPosition(position);
        fEdit.setTextCursor(cursor);
    }
    QString Text() const { return fEdit.toPlainText(); }
    int Caret() const { return fEdit.textCursor().position(); }

    TAbbreviations fTable;
    QPlainTextEdit fEdit;
    TTalkController fController{&fEdit};
    int fBeeps = 0;
};

TEST_F(TalkControllerTest, F12OpensWithTheMarkerAfterABlank)
{
    Type({Qt::Key_F12});
    EXPECT_EQ(Text(), QStringLiteral("n"));
    EXPECT_TRUE(fController.AbbrOn());

    fController.Cancel();
    SetText(QStringLiteral("USD"));
    SetCaret(0); // the marker goes to the end wherever the caret was
    Type({Qt::Key_F12});
    EXPECT_EQ(Text(), QStringLiteral("USD n"));
    EXPECT_EQ(Caret(), 5);

    fController.Cancel();
    SetText(QStringLiteral("USD "));
    Type({Qt::Key_F12});
    EXPECT_EQ(Text(), QStringLiteral("USD n"));
}

TEST_F(TalkControllerTest, TheEndingKeyReplacesMarkerAndCodeAndFollowsTheText)
{
    struct TCase {
        const char* Code;
        Qt::Key Key;
        QString Expected;
    };
    const TCase cases[] = {
        {"mu", Qt::Key_Space, QStringLiteral("USD MIO USD AG RUB AT ")},
        {"MU", Qt::Key_Tab, QStringLiteral("USD MIO USD AG RUB AT\t")},
        {"Keu", Qt::Key_Return, QStringLiteral("USD 000 EUR AG USD AT\n")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        SetText(QStringLiteral("USD"));
        Type({Qt::Key_F12, c.Code, c.Key});
        EXPECT_EQ(Text(), c.Expected);
        EXPECT_FALSE(fController.AbbrOn());
        EXPECT_EQ(Caret(), c.Expected.size());
    }
    EXPECT_EQ(fBeeps, 0);
}

TEST_F(TalkControllerTest, AnUnknownCodeBeepsAndStaysOpen)
{
    Type({Qt::Key_F12, "qq", Qt::Key_Return});
    EXPECT_EQ(Text(), QStringLiteral("nqq"));
    EXPECT_EQ(fBeeps, 1);
    EXPECT_TRUE(fController.AbbrOn());

    // corrected, the code expands
    Type({Qt::Key_Backspace, Qt::Key_Backspace, "d", Qt::Key_Space});
    EXPECT_EQ(Text(), QStringLiteral("DONE "));

    fController.SetAbbreviations(nullptr); // nothing to expand from
    SetText(QString());
    Type({Qt::Key_F12, "d", Qt::Key_Space});
    EXPECT_EQ(Text(), QStringLiteral("nd"));
    EXPECT_EQ(fBeeps, 2);
}

TEST_F(TalkControllerTest, SecondF12OrBraceCancels)
{
    SetText(QStringLiteral("USD"));
    Type({Qt::Key_F12, "mu", Qt::Key_F12});
    EXPECT_EQ(Text(), QStringLiteral("USD "));
    EXPECT_FALSE(fController.AbbrOn());

    SetText(QString());
    Type({"{"});
    EXPECT_EQ(Text(), QStringLiteral("n"));
    EXPECT_TRUE(fController.AbbrOn());
    Type({"ab{"});
    EXPECT_EQ(Text(), QString());
    EXPECT_FALSE(fController.AbbrOn());
}

TEST_F(TalkControllerTest, TheMarkerCannotBeErasedOrEntered)
{
    SetText(QStringLiteral("USD"));
    Type({Qt::Key_F12, "mu"}); // "USD nmu", marker at 4
    const int afterMarker = 5;

    Type({Qt::Key_Home});
    EXPECT_EQ(Caret(), afterMarker);
    Type({Qt::Key_Backspace, Qt::Key_Left});
    EXPECT_EQ(Text(), QStringLiteral("USD nmu"));
    EXPECT_EQ(Caret(), afterMarker);

    Type({Qt::Key_End, "$"}); // "$" is the code of Home: moves, types nothing
    EXPECT_EQ(Text(), QStringLiteral("USD nmu"));
    EXPECT_EQ(Caret(), afterMarker);
    Type({"#"}); // and "#" the code of End
    EXPECT_EQ(Caret(), 7);

    // A key before the marker goes to the end; the character it types lands there.
    SetCaret(1);
    Type({"x"});
    EXPECT_EQ(Text(), QStringLiteral("USD nmux"));
    SetCaret(4);
    Type({Qt::Key_Delete});
    EXPECT_EQ(Text(), QStringLiteral("USD nmux"));
    EXPECT_EQ(Caret(), 4);

    // Inside the code the keys work as usual.
    Type({Qt::Key_End, Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Backspace});
    EXPECT_EQ(Text(), QStringLiteral("USD nu"));
    Type({Qt::Key_End, "s", Qt::Key_Space});
    EXPECT_EQ(Text(), QStringLiteral("USD TO CNF U SELL "));
}

TEST_F(TalkControllerTest, TheCodeEndsAtPunctuation)
{
    Type({Qt::Key_F12, "tq"});
    SetText(Text() + QStringLiteral(",more"));
    SetCaret(3);
    Type({Qt::Key_Space});
    EXPECT_EQ(Text(), QStringLiteral("THANKS FOR QUOTES "));
}

// A phrase box emptied or refilled under an open abbreviation: its marker is gone, so the next
// F12 opens a new one instead of cutting the text somewhere.
TEST_F(TalkControllerTest, AStaleMarkerIsForgotten)
{
    SetText(QStringLiteral("USD"));
    Type({Qt::Key_F12, "mu"});
    SetText(QStringLiteral("EUR"));
    Type({Qt::Key_F12});
    EXPECT_EQ(Text(), QStringLiteral("EUR n"));
    EXPECT_TRUE(fController.AbbrOn());

    SetText(QString());
    Type({"x", Qt::Key_Space});
    EXPECT_EQ(Text(), QStringLiteral("x "));
    EXPECT_FALSE(fController.AbbrOn());
    EXPECT_EQ(fBeeps, 0);
}

TEST_F(TalkControllerTest, AReadOnlyBoxIsLeftAlone)
{
    fEdit.setReadOnly(true);
    Type({Qt::Key_F12});
    EXPECT_EQ(Text(), QString());
    EXPECT_FALSE(fController.AbbrOn());
}

} // namespace
