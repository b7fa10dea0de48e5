/*
 * Builds stored talk bodies record by record, loads them with LoadTalkBody and compares the
 * rebuilt history, read through History as TItem values, with what each record should become. A
 * record's origin together with the talk's direction picks the side, and its letter picks the item
 * type. The tests also cover confirmations and their end mark, ticket changes, replaying a body
 * again, what a replay keeps, cut or short bodies and the pre-confirmation rules.
 */
#include "talk_fixture.h"

#include "protocol/ansi.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kT1 = QDateTime(QDate(2024, 3, 15), QTime(10, 0, 1));
const QDateTime kT2 = QDateTime(QDate(2024, 3, 15), QTime(10, 0, 2));

// One stored record: time, origin ('F' the caller), letter, ANSI text and, unless cut, the terminator.
QByteArray Record(const QDateTime& time, char origin, char letter, const QString& text, bool terminated = true)
{
    // The head is ten bytes: the encoded time as a big-endian 64-bit value in bytes 0 to 7, the
    // origin at 8 and the letter at 9.
    QByteArray r(10, '\0');
    WriteBE64(r.data(), EncodeUnixDateTime(time));
    r[8] = origin;
    r[9] = letter;
    // Leaving out the two-byte terminator after the text makes a cut record, as CutAndShortBodies
    // uses.
    r += ansi::FromUnicode(text);
    if (terminated)
        r += QByteArray("\x01\x0A", 2);
    return r;
}

// The defaulted operator== compares all three fields, so whole histories compare with EXPECT_EQ.
struct TItem {
    QString text;
    TTalkItemType type;
    QDateTime time;
    bool operator==(const TItem&) const = default;
};

// Lets gtest print a TItem in failure messages, with the type as its number and the time in ISO
// form.
void PrintTo(const TItem& i, std::ostream* os)
{
    *os << '{' << i.text.toStdString() << ", " << int(i.type) << ", " << i.time.toString(Qt::ISODate).toStdString()
        << '}';
}

std::vector<TItem> History(const TKoviChatTalk& talk)
{
    std::vector<TItem> items;
    for (int i = 0; i < talk.GetTalkItemsCount(); ++i) {
        TItem item;
        // GetTalkItem returns the text and fills the type and time through its out-parameters.
        item.text = talk.GetTalkItem(i, item.type, item.time);
        items.push_back(item);
    }
    return items;
}

void Load(TKoviChatTalk& talk, const QByteArray& body)
{
    talk.LoadTalkBody(body.constData(), int(body.size()));
}

TEST(TalkBody, RecordsBecomeItemsOfTheRightSide)
{
    // With an outgoing talk origin 'F' gives our side and with an incoming talk their side; the
    // other origins here, 'T' and 'x', take the opposite side.
    const struct {
        TDirection direction;
        char origin;
        TTalkItemType expected;
    } cases[] = {
        {dOutgoing, 'F', titOutText}, {dOutgoing, 'T', titInText},
        {dIncoming, 'F', titInText},  {dIncoming, 'x', titOutText},
    };
    for (const auto& c : cases) {
        TTalkFixture f;
        auto talk = f.Talk(c.direction);
        Load(*talk, Record(kT1, c.origin, 'm', QString::fromUtf8("Привет")));
        EXPECT_EQ(History(*talk), (std::vector<TItem>{{QString::fromUtf8("Привет"), c.expected, kT1}}))
            << int(c.direction) << c.origin;
    }
}

TEST(TalkBody, EveryLetterOfTheTable)
{
    TTalkFixture f;
    auto talk = f.Talk(dOutgoing, dtSpot);
    QByteArray body;
    // Origin 'X' on an outgoing talk puts each letter of the table on their side, each item
    // showing its own letter as text.
    for (char letter : {'m', 'w', 'i', 'f', 'b', 'l'})
        body += Record(kT1, 'X', letter, QString(QLatin1Char(letter)));
    // 'z' has no entry in the table: the item becomes titOutUnknown and keeps the letter in front
    // of its text, so "what" shows as "zwhat".
    body += Record(kT2, 'F', 'z', "what");
    body += Record(QDateTime(), 'F', '\xE9', ""); // no time; a Cyrillic letter
    Load(*talk, body);
    EXPECT_EQ(History(*talk), (std::vector<TItem>{
                                  {"m", titInText, kT1},
                                  {"w", titInGiveWord, kT1},
                                  {"i", titInInterruptMark, kT1},
                                  {"f", titInFinMark, kT1},
                                  {"b", titInBell, kT1},
                                  {"l", titInConnLost, kT1},
                                  {"zwhat", titOutUnknown, kT2},
                                  {QString::fromUtf8("й"), titOutUnknown, QDateTime()},
                              }));
}

TEST(TalkBody, ConfirmationsOfBothSidesEndWithTheMarkOfTheSecond)
{
    TTalkFixture f;
    auto talk = f.Talk(dIncoming);
    // The 'u' is followed by a fresh 'c' from the same side, and the other side's 'c' then adds an
    // empty titOutConfirmFinMark carrying its own time.
    Load(*talk, Record(kT1, 'F', 'c', "ok") + Record(kT1, 'F', 'u', "no") + Record(kT1, 'F', 'c', "") +
                    Record(kT2, 'T', 'c', "done"));
    EXPECT_EQ(History(*talk), (std::vector<TItem>{
                                  {"ok", titInConfirmation, kT1},
                                  {"no", titInUnConfirmation, kT1},
                                  {"", titInConfirmation, kT1},
                                  {"done", titOutConfirmation, kT2},
                                  {"", titOutConfirmFinMark, kT2},
                              }));
    EXPECT_EQ(talk->ConfirmationStatus().ToBits(), (TConfirmationStatus{ctWeAgreed, ctTheyAgreed}).ToBits());
}

TEST(TalkBody, AReplayedBodyShowsTheConfirmationMarkOnce)
{
    // A watched colleague's talk is fetched again when it ends: the second replay starts afresh.
    TTalkFixture f;
    auto talk = f.Talk(dIncoming);
    const QByteArray body = Record(kT1, 'F', 'c', "ok") + Record(kT2, 'T', 'c', "done");
    Load(*talk, body);
    const std::vector<TItem> once = History(*talk);
    // A second load rebuilds the history instead of appending, so the end mark appears once.
    Load(*talk, body);
    EXPECT_EQ(History(*talk), once);
    // The confirmation status is rebuilt too: only their agreement from this single record
    // remains.
    Load(*talk, Record(kT1, 'F', 'c', "ok"));
    EXPECT_EQ(History(*talk), (std::vector<TItem>{{"ok", titInConfirmation, kT1}}));
    EXPECT_EQ(talk->ConfirmationStatus().ToBits(), (TConfirmationStatus{ctTheyAgreed}).ToBits());
}

TEST(TalkBody, TicketRecordsAreAppliedAndShownAsLines)
{
    TTalkFixture f;
    auto talk = f.Talk(dIncoming);
    // Five fields joined by character 4; the shown line and the ticket keep only the named item
    // and the last field, "ACC".
    const QString change = QStringList{"DETAILS1", "OLD", "", "NEW", "ACC"}.join(QChar(4));
    Load(*talk, Record(kT1, 'F', 't', change));
    EXPECT_EQ(History(*talk), (std::vector<TItem>{{"THEIR_DETAILS:->ACC", titInTicket, kT1}}));
    EXPECT_EQ(talk->Ticket()->ItemValue(tiTheirDetails), "ACC");
}

TEST(TalkBody, ReplayStartsFromAnEmptyHistoryAndKeepsTheQueue)
{
    TTalkFixture f;
    auto talk = f.Talk();
    // The load drops the earlier item but leaves the unconfirmed 'm' command waiting.
    talk->AddTalkItem("old", titOutText, kT1);
    talk->WriteCommand('m', "waiting");
    Load(*talk, Record(kT2, 'F', 'm', "new"));
    EXPECT_EQ(History(*talk), (std::vector<TItem>{{"new", titOutText, kT2}}));
    EXPECT_EQ(talk->CommandToConfirm(), std::deque<char>{'m'});
}

// Broken or cut bodies: what was read stays, the rest is dropped, nothing reads past the end.
TEST(TalkBody, CutAndShortBodies)
{
    const QByteArray good = Record(kT1, 'F', 'm', "one");
    const struct {
        const char* name;
        QByteArray body;
        int items;
    } cases[] = {
        {"empty", QByteArray(), 0},
        {"ten bytes", Record(kT1, 'F', 'm', "", false), 0},
        {"head and terminator only", Record(kT1, 'F', 'm', ""), 1},
        {"no terminator at all", Record(kT1, 'F', 'm', "no end", false), 0},
        {"last record without terminator", good + Record(kT2, 'F', 'm', "cut", false), 1},
        {"a record of nine bytes after a good one", good + QByteArray(9, 'x'), 1},
        {"half a terminator", good + Record(kT2, 'F', 'm', "x", false) + '\x01', 1},
        {"terminator split from its record by the end", good.left(good.size() - 1), 0},
        {"ten bytes after a good one", good + QByteArray(10, '\x01'), 1},
    };
    for (const auto& c : cases) {
        TTalkFixture f;
        auto talk = f.Talk();
        // A copy of exactly the body's bytes, so a read past the end shows under the sanitizers.
        std::vector<char> exact(c.body.begin(), c.body.end());
        talk->LoadTalkBody(exact.data(), int(exact.size()));
        EXPECT_EQ(talk->GetTalkItemsCount(), c.items) << c.name;
    }
    TTalkFixture f;
    auto talk = f.Talk();
    talk->LoadTalkBody(nullptr, 5);
    EXPECT_EQ(talk->GetTalkItemsCount(), 0);
}

TEST(TalkBody, ReplayAppliesThePreConfirmationRules)
{
    TTalkFixture f;
    // The 'T' record is their "ALL AGREED" and the 'F' record our give-word; replaying them sets
    // both pre-confirmation flags and leaves Changes empty.
    auto talk = f.Talk(dOutgoing, dtFX, "KOVI CURR");
    talk->SetState(tsIsFinished);
    Load(*talk, Record(kT1, 'T', 'm', "ALL AGREED") + Record(kT1, 'F', 'w', "all agreed"));
    EXPECT_EQ(talk->ConfirmationStatus().ToBits(), (TConfirmationStatus{ctWePreConfirm, ctTheyPreConfirm}).ToBits());
    EXPECT_TRUE(f.Changes.empty());
}

} // namespace
