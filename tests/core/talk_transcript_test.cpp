/*
 * Tests for showing and exporting a talk. GetTalkText appends display lines for each history item,
 * GetChatChars counts shown characters, and status words, display names and id text are each
 * checked. SaveToCSV writes rows either to a list or to a file. TTalkDisplayOptions decide whether
 * time stamps and ticket changes appear. FinishedTalk builds one confirmed, ended FX talk whose
 * transcript and CSV output are compared byte for byte with files in the test data directory.
 */
#include "talk_fixture.h"

#include "core/firm.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using CS = TConfirmationStatus;
using Opts = TTalkDisplayOptions;

// These times fall on the fixture clock's day, so they compare equal to stamps taken from the
// fixture.
QDateTime At(int h, int m, int s)
{
    return QDateTime(QDate(2024, 3, 15), QTime(h, m, s));
}

QStringList TalkText(const TKoviChatTalk& talk, Opts options)
{
    QStringList lines;
    talk.GetTalkText(lines, options);
    return lines;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TItemCase {
    const char* Name;
    TTalkItemType Type;
    QString Text;
    QDateTime Time;
    Opts Options;
    QStringList Lines;
};

TEST(TalkTranscript, OneItemGivesItsLines)
{
    const Opts none;
    const Opts stamps{tdoTimeStamps};
    // Each line is an optional time stamp and a space, then three characters: '^' on marked
    // records (bells, confirmations, ends, revocations, lost connections, ticket changes) or a
    // space; '#' for our side or a space for theirs; and a space. The phrase or a '#...#' label
    // follows.
    const TItemCase cases[] = {
        {"bell without time stamps: mark, label, blank", titOutBell, "", At(10, 0, 0), none, {"^# #BELL# "}},
        {"confirmation without phrase: the label alone", titInConfirmation, "", At(10, 0, 0), none,
         {"^  #CONFIRMATION#"}},
        {"give-word without phrase: no line", titInGiveWord, "", At(10, 0, 0), none, {}},
        {"received two-line phrase", titInText, "bid?\r\n5 mio", At(10, 15, 2), stamps,
         {"10:15:02    bid?", "10:15:02    5 mio"}},
        {"local confirmation with a phrase, then its label", titOutConfirmation, "OK", At(10, 16, 40), stamps,
         {"10:16:40 ^# OK", "10:16:40 ^# #CONFIRMATION#"}},
        {"counterparty's end keeps the trailing blank", titInFinMark, "", At(10, 17, 0), stamps,
         {"10:17:00 ^  #END REMOTE# "}},
        {"lone CR and LF cut lines, a final break opens none", titOutText, "a\nb\rc\r\n", At(9, 5, 7), none,
         {" # a", " # b", " # c"}},
        {"empty lines inside a phrase stay", titOutGiveWord, "\r\n\r\nx", At(9, 5, 7), none, {" # ", " # ", " # x"}},
        {"unknown record: label and its text", titInUnknown, "zabc", At(9, 5, 7), none, {"   #MARKER UNKNOWN!# zabc"}},
        {"revocation keeps its phrase on the label's line", titOutUnConfirmation, "sorry", At(9, 5, 7), none,
         {"^# #DELETE CONFIRMATION# sorry"}},
        {"lost connection of the local side", titOutConnLost, "", At(9, 5, 7), none, {"^# #CONNECTION LOST LOCAL# "}},
        {"a record without time shows midnight", titInBell, "", QDateTime(), stamps, {"00:00:00 ^  #BELL# "}},
        {"ticket change shown with tdoTickets", titInTicket, "RATE:1->2", At(9, 5, 7), Opts{tdoTickets},
         {"^  RATE:1->2"}},
        {"ticket change left out without it", titOutTicket, "RATE:1->2", At(9, 5, 7), stamps, {}},
    };
    // A fresh spot talk per row, so each transcript holds exactly one item.
    for (const TItemCase& c : cases) {
        TTalkFixture f;
        auto talk = f.Talk(dOutgoing, dtSpot);
        talk->AddTalkItem(c.Text, c.Type, c.Time);
        EXPECT_EQ(TalkText(*talk, c.Options), c.Lines) << c.Name;
    }
}

TEST(TalkTranscript, AppendsToTheGivenLines)
{
    TTalkFixture f;
    auto talk = f.Talk();
    talk->AddTalkItem("hi", titOutText, f.Clock);
    QStringList lines{"kept"};
    talk->GetTalkText(lines, Opts{});
    EXPECT_EQ(lines, QStringList({"kept", " # hi"}));
}

TEST(TalkTranscript, CharacterCountIsSubjectAndShownTextsWithoutLineBreakPairs)
{
    TTalkFixture f;
    auto talk = f.Talk();
    talk->SetSubject("abc");                              // 3
    talk->AddTalkItem("a\r\nb", titInText, f.Clock);      // 2
    talk->AddTalkItem("x\ny", titOutText, f.Clock);       // 3: a lone break counts
    talk->AddTalkItem("", titOutBell, f.Clock);           // 0: labels do not count
    talk->AddTalkItem("DEAL", titOutTicket, f.Clock);     // 4, only with tdoTickets
    // 3 + 2 + 3 gives 8 without tickets, and time stamps add nothing. tdoTickets adds the ticket
    // text's 4, giving 12.
    EXPECT_EQ(talk->GetChatChars(Opts{}), 8);
    EXPECT_EQ(talk->GetChatChars(Opts{tdoTimeStamps}), 8);
    EXPECT_EQ(talk->GetChatChars(Opts{tdoTickets}), 12);
}

TEST(TalkTranscript, ConfirmationTimeIsTheLastConfirmationOnceBothAgreed)
{
    // With only their agreement the time stays invalid. Once both have agreed, it is the time of
    // the last confirmation record, 10:02, not the later fin-mark. A talk with no such records
    // stays invalid.
    TTalkFixture f;
    auto talk = f.Talk(dOutgoing, dtSpot);
    talk->AddTalkItem("", titInConfirmation, At(10, 1, 0));
    talk->AddTalkItem("", titOutConfirmation, At(10, 2, 0));
    talk->AddTalkItem("", titOutConfirmFinMark, At(10, 3, 0));
    talk->SetConfirmationStatus(CS{ctTheyAgreed});
    EXPECT_FALSE(talk->GetConfirmationTimeStamp().isValid());
    talk->SetConfirmationStatus(CS{ctWeAgreed, ctTheyAgreed});
    EXPECT_EQ(talk->GetConfirmationTimeStamp(), At(10, 2, 0));

    auto agreedWithoutItems = f.Talk();
    agreedWithoutItems->SetConfirmationStatus(CS{ctWeAgreed, ctTheyAgreed});
    EXPECT_FALSE(agreedWithoutItems->GetConfirmationTimeStamp().isValid());
}

TEST(TalkTranscript, DisplayNameNamesTheCallerOfAnIncomingTalk)
{
    // An incoming talk shows the counterparty short name, a dash and the caller's user name before
    // the bracketed subject, and drops the dash when either part is empty. An outgoing talk shows
    // only the short name, so without a firm just a space precedes the bracket.
    struct {
        TDirection Direction;
        const char* ShortName; // nullptr: no counterparty firm
        const char* User;
        const char* Name;
    } const cases[] = {
        {dIncoming, "CP BANK", "Anna", "CP BANK-Anna [EUR 5M]"},
        {dIncoming, "", "Anna", "Anna [EUR 5M]"},
        {dIncoming, nullptr, "Anna", "Anna [EUR 5M]"},
        {dIncoming, "CP BANK", "", "CP BANK [EUR 5M]"},
        {dOutgoing, "CP BANK", "Anna", "CP BANK [EUR 5M]"},
        {dOutgoing, nullptr, "Anna", " [EUR 5M]"},
    };
    for (const auto& c : cases) {
        TTalkFixture f;
        auto talk = f.Talk(c.Direction);
        talk->SetCpFirm(c.ShortName ? f.Manager.FindOrAddFirm("CP", c.ShortName, QString()) : nullptr);
        talk->SetCpParty("anna-id", c.User, QString());
        talk->SetSubject("EUR 5M");
        EXPECT_EQ(talk->GetDisplayName(), c.Name) << c.Name;
    }
}

TEST(TalkTranscript, IdentifierTextHasTenDigitsAfterItsSign)
{
    TTalkFixture f;
    auto talk = f.Talk();
    // The number keeps its sign and is zero-padded to ten digits, so -1 gives the sign, nine zeros
    // and a 1. The lowest int is written as -2147483647 - 1 because the literal 2147483648 does
    // not fit an int.
    for (auto [id, text] : {std::pair{123, "ZU0000000123"}, std::pair{-1, "ZU-0000000001"},
                            std::pair{2147483647, "ZU2147483647"}, std::pair{int(-2147483647 - 1), "ZU-2147483648"}}) {
        talk->SetTalkID(id);
        EXPECT_EQ(talk->TalkIDAsString(), text);
    }
}

TEST(TalkStatusWord, ByStateAndConfirmationFlags)
{
    const CS none;
    const CS we{ctWeAgreed};
    const CS they{ctTheyAgreed};
    const CS both{ctWeAgreed, ctTheyAgreed};
    const CS theyWithPre{ctTheyAgreed, ctTheyPreConfirm};
    // tsCall gives Call. In tsTalk, both agreed gives Deal and one side gives Confirm, but their
    // agreement together with their pre-confirmation gives Talk. After the end: Deal, Withdraw
    // when only they agreed, otherwise Finish. tsIsRejected gives Reject, and the remaining states
    // give an empty word.
    struct {
        TTalkState State;
        CS Flags;
        const char* Word;
    } const cases[] = {
        {tsCall, both, "Call"},        {tsTalk, both, "Deal"},           {tsTalk, we, "Confirm"},
        {tsTalk, they, "Confirm"},     {tsTalk, theyWithPre, "Talk"},    {tsTalk, none, "Talk"},
        {tsTalk, CS{ctWePreConfirm}, "Talk"},
        {tsIsFinished, both, "Deal"},  {tsIsFinished, they, "Withdraw"}, {tsIsFinished, theyWithPre, "Withdraw"},
        {tsIsFinished, none, "Finish"}, {tsIsRejected, both, "Reject"},  {tsInit, both, ""},
        {tsIsInterrupted, none, ""},   {tsIsCancelled, we, ""},
    };
    // One talk is reused, and each row sets both the state and the flags, so nothing carries over.
    TTalkFixture f;
    auto talk = f.Talk();
    for (const auto& c : cases) {
        talk->SetState(c.State);
        talk->SetConfirmationStatus(c.Flags);
        EXPECT_EQ(talk->StatusWord(), c.Word) << int(c.State) << " " << int(c.Flags.ToBits());
    }
}

// The talk of the export fixture: an outgoing FX deal confirmed by both sides and ended.
std::unique_ptr<TKoviChatTalk> FinishedTalk(TTalkFixture& f)
{
    auto talk = f.Talk(dOutgoing, dtFX);
    talk->SetTalkID(123);
    talk->SetSubject("EUR/USD 5M");
    talk->SetThisParty(talk->ThisFirm(), "ivan", "Ivan Petrov", "ivan@bank-a.test");
    talk->SetCpParty("anna", "Anna Smith", "anna@cp-bank.test");
    talk->SetTalkStart(At(10, 15, 0));
    talk->SetTalkEnd(At(10, 16, 41));
    talk->AddTalkItem("Hi, EUR/USD 5M please", titOutText, At(10, 15, 2));
    talk->AddTalkItem("1.0850/55\r\nyours?", titInGiveWord, At(10, 15, 20));
    talk->AddTalkItem("DEAL:FX->FX\r\nRATE:->1.0855", titOutTicket, At(10, 15, 45));
    talk->AddTalkItem("", titOutGiveWord, At(10, 16, 0));
    talk->AddTalkItem("", titInConfirmation, At(10, 16, 10));
    talk->AddTalkItem("OK, \"done\"", titOutConfirmation, At(10, 16, 40));
    talk->AddTalkItem("", titOutConfirmFinMark, At(10, 16, 40));
    talk->AddTalkItem("", titInFinMark, At(10, 16, 41));
    talk->SetConfirmationStatus(CS{ctWeAgreed, ctTheyAgreed});
    talk->SetState(tsIsFinished);
    TKoviChatTicket& ticket = *talk->Ticket();
    // These ticket values fill the CSV cells after the side; BUY and FX show up in the row checked
    // by CsvRowsWithoutHeadersOrText.
    ticket.SetSellBuy(sbBuy);
    ticket.SetItemValue(tiCurrency, "EUR/USD");
    ticket.SetItemValue(tiSum1, "5000000");
    ticket.SetItemValue(tiRate, "1.0855");
    ticket.SetItemValue(tiDate1, "2024-03-19");
    ticket.SetItemValue(tiPrivateCom, "never exported");
    return talk;
}

QString DataFile(const char* name)
{
    // The KOVI_CORE_TEST_DATA string is prefixed to the name with no separator added.
    return QStringLiteral(KOVI_CORE_TEST_DATA) + QString::fromLatin1(name);
}

TEST(TalkExport, FinishedTalkTranscript)
{
    TTalkFixture f;
    auto talk = FinishedTalk(f);
    const QStringList expected =
        QString::fromUtf8(ReadAll(DataFile("finished_talk.txt"))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(TalkText(*talk, Opts{tdoTimeStamps, tdoTickets}), expected);
}

TEST(TalkExport, FinishedTalkCsvFileIsUtf8WithBomAndCrLf)
{
    TTalkFixture f;
    auto talk = FinishedTalk(f);
    QTemporaryDir dir;
    const QString path = dir.filePath("talk.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x')); // longer than the export: replaced, not overwritten in place
    }
    // The second argument asks for the header row and the third for the call text cell.
    talk->SaveToCSV(path, true, true, Opts{tdoTimeStamps, tdoTickets});
    // Compared byte for byte, so the BOM, the CR LF endings and the quoting all have to match.
    EXPECT_EQ(ReadAll(path), ReadAll(DataFile("finished_talk.csv")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"talk.csv"}); // no temporary file left
}

TEST(TalkExport, CsvRowsWithoutHeadersOrText)
{
    TTalkFixture f;
    auto talk = FinishedTalk(f);
    QStringList withHeaders;
    talk->SaveToCSV(withHeaders, true, false, Opts{});
    ASSERT_EQ(withHeaders.size(), 2);
    QStringList rows{"kept"};
    talk->SaveToCSV(rows, false, false, Opts{});
    ASSERT_EQ(rows.size(), 2);
    // The data row is the same with or without headers, and rows are appended after existing
    // content.
    EXPECT_EQ(rows[1], withHeaders[1]);
    // CALLTEXT is the twelfth cell, empty without the text.
    EXPECT_TRUE(rows[1].startsWith(
        "\"ZU0000000123\";\"Out\";\"Deal\";\"15.03.2024 10:15:00\";\"15.03.2024 10:16:41\";\"Ivan Petrov\";"
        "\"ivan@bank-a.test\";\"Anna Smith\";\"anna@cp-bank.test\";\"CP BANK\";\"EUR/USD 5M\";;\"FX\";\"BUY\";"))
        << rows[1].toStdString();
}

TEST(TalkExport, CsvCellsOfAnUnnumberedUnendedWithdrawnTalk)
{
    TTalkFixture f;
    auto talk = f.Talk(dIncoming, dtSpot);
    talk->SetTalkID(-1);
    talk->SetTalkStart(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    talk->SetConfirmationStatus(CS{ctTheyAgreed});
    talk->SetState(tsIsFinished);
    QStringList rows;
    // Without a talk id the first cell is empty and unquoted. A finished talk with only their
    // agreement shows Withdraw. The unset end time is still written as a date string.
    talk->SaveToCSV(rows, false, true, Opts{});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(";\"In\";\"Withdraw\";\"02.01.2024 03:04:05\";\"30.12.1899 00:00:00\";"))
        << rows[0].toStdString();
}

// What the other side typed never runs as a spreadsheet formula; numbers stay numbers.
TEST(TalkExport, CsvCellsOfTypedTextThatLookLikeFormulasAreDefused)
{
    TTalkFixture f;
    auto talk = f.Talk(dIncoming, dtFXSwap);
    talk->SetSubject(QStringLiteral("=HYPERLINK(\"http://x\")"));
    talk->SetCpParty("anna", "@SUM(A1)", "+7 495 000");
    TKoviChatTicket& ticket = *talk->Ticket();
    ticket.SetItemValue(tiCom1, QStringLiteral("-1+2"));
    ticket.SetItemValue(tiCom2, QStringLiteral("\tcmd"));
    ticket.SetItemValue(tiTheirDetails, QStringLiteral("\rx"));
    ticket.SetItemValue(tiOurDetails, QStringLiteral("plain = text"));
    ticket.SetItemValue(tiSwapDiff, QStringLiteral("-0.25"));
    QStringList rows;
    talk->SaveToCSV(rows, true, false, Opts{});
    ASSERT_EQ(rows.size(), 2);
    // Splitting on ';' works only because none of these texts contains one; each cell is then
    // looked up by its header.
    const QStringList headers = rows[0].split(u';');
    const QStringList cells = rows[1].split(u';');
    ASSERT_EQ(headers.size(), cells.size());
    const auto cell = [&](const char* header) { return cells.value(headers.indexOf(QString::fromLatin1(header))); };
    // A leading =, @, +, -, tab or CR gets an apostrophe inside the quotes, and embedded quotes
    // are doubled. An '=' mid-text is left alone, as is -0.25 in SWAPDIFF.
    EXPECT_EQ(cell("CALLTOPIC"), QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\""));
    EXPECT_EQ(cell("THEIRUSER"), QStringLiteral("\"'@SUM(A1)\""));
    EXPECT_EQ(cell("THEIREMAIL"), QStringLiteral("\"'+7 495 000\""));
    EXPECT_EQ(cell("COMMENT1"), QStringLiteral("\"'-1+2\""));
    EXPECT_EQ(cell("COMMENT2"), QStringLiteral("\"'\tcmd\""));
    EXPECT_EQ(cell("THEIRREQ"), QStringLiteral("\"'\rx\""));
    EXPECT_EQ(cell("OURREQ"), QStringLiteral("\"plain = text\""));
    EXPECT_EQ(cell("SWAPDIFF"), QStringLiteral("\"-0.25\""));
}

TEST(TalkExport, CsvDatesIgnoreTheLocale)
{
    // The German default locale is restored before any assertion, so a failing check cannot leave
    // it set for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TTalkFixture f;
    auto talk = f.Talk();
    talk->SetTalkStart(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    QStringList rows;
    talk->SaveToCSV(rows, false, false, Opts{});
    QLocale::setDefault(saved);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].contains(";\"31.12.2024 23:59:58\";")) << rows[0].toStdString();
}

TEST(TalkExport, CsvFileThatCannotBeWrittenRaisesWithItsName)
{
    TTalkFixture f;
    auto talk = FinishedTalk(f);
    QTemporaryDir dir;
    // The subdirectory does not exist, so opening fails. The error must name the path, and no file
    // may appear.
    const QString path = dir.filePath("missing/talk.csv");
    try {
        talk->SaveToCSV(path, true, true, Opts{});
        FAIL() << "no error";
    } catch (const EKoviChatManagerError& e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
