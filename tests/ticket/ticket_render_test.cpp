// The printout: placeholders and tenor codes against a fixed today, the dealing-style ticket text,
// framed lines under hostile input, fonts on ranges, and a negotiated talk with its trade in every
// status compared line by line with the expected printouts.
#include "locale_scope.h"
#include "print_qstring.h"
#include "support/sample_deal.h"

#include "core/firm.h"
#include "core/manager.h"
#include "core/trade.h"
#include "protocol/data_bodies_trades.h"
#include "ticket/ticket.h"
#include "ticket/ticket_render.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

const QDate kToday(2024, 3, 15); // a Friday
const QDateTime kNow(kToday, QTime(17, 45, 30));

// The clock of footers and tenor codes for one test.
struct TClockScope {
    // The renderer's clock is static and shared by every renderer. The destructor installs an
    // empty function so this moment does not leak into later tests.
    explicit TClockScope(const QDateTime& now) { TTicketRenderer::SetClock([now] { return now; }); }
    ~TClockScope() { TTicketRenderer::SetClock({}); }
};

// Builds a received-data ticket from UTF-8 values. The unique_ptr keeps it at a fixed address, so
// the case tables below can hold raw pointers to it.
std::unique_ptr<TKoviChatTicket> Ticket(TDealType type, TSellBuy side,
                                        std::initializer_list<std::pair<TTicketItem, const char*>> values)
{
    auto ticket = std::make_unique<TKoviChatTicket>(false);
    ticket->SetDealType(type);
    ticket->SetSellBuy(side);
    for (const auto& [item, value] : values)
        ticket->SetItemValue(item, QString::fromUtf8(value));
    return ticket;
}

TEST(TicketTemplate, PlaceholdersExpandAgainstTheGivenToday)
{
    TLocaleScope english(TLocaleScope::English());
    const auto fx = Ticket(dtFX, sbBuy,
                           {{tiCurrency, "USD"}, {tiSum1, "1000000"}, {tiSum1CC, "92500000"}, {tiRate, "92.5"},
                            {tiDate1, "2024-03-19"}, {tiSwapDiff, "0.0025"}, {tiReinvest, "Y/N"},
                            {tiOurDetails, "40702810/30101810"}, {tiCom1, "first"}});
    // A key in dollar signs gives the formatted item, and :n picks the nth slash-separated part;
    // CURR:2 and CURR:3 give RUB when only one currency is set. A ! prefix flips the side, and a
    // lower-case key still matches. ^ gives the tenor code of a date, * gives points (0.0025 gives
    // 25) and ~ gives the short amount (1000000 gives 1M). Y/N reads as Yes/No, an empty REVAL
    // reads No, a doubled dollar is a literal dollar, and an empty item expands to nothing.
    const struct {
        const char* Template;
        const char* Expected;
    } cases[] = {
        {"WE $SELL_BUY$ $SUM1$ $CURR:1$ for $RATE$", "WE BUY 1,000,000.00 USD for 92.5"},
        {"$CURR$|$CURR:1$|$CURR:2$|$CURR:3$", "USD|USD|RUB|RUB"},
        {"$!SELL_BUY$ $sell_buy$", "SELL BUY"},
        {"$DATE1$ $^DATE1$ $DATE1:2$ $^DATE2$", "19MAR2024 SPT  "},
        {"$*SWPDIF$ $~SUM1$ $~SUM1CC$", "25 1M 92500K"},
        {"$OUR_DETAILS:1$ / $OUR_DETAILS:2$ / $OUR_DETAILS:3$", "40702810 / 30101810 / "},
        {"$REINVEST$ $REINVEST:2$ $REVAL$", "Yes/No No No"},
        {"100$$ $COMM1$$COMM2$.", "100$ first."},
        {"no placeholders", "no placeholders"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTicketRenderer::ExpandTemplate(*fx, QString::fromUtf8(c.Template), kToday),
                  QString::fromUtf8(c.Expected))
            << c.Template;

    // An unclosed placeholder throws ETicketError.
    EXPECT_THROW(TTicketRenderer::ExpandTemplate(*fx, "Give $SUM1", kToday), ETicketError);
    try {
        // The message names the whole placeholder, including its :1 suffix.
        TTicketRenderer::ExpandTemplate(*fx, "$NOSUCH:1$", kToday);
        ADD_FAILURE() << "an unknown key must be refused";
    } catch (const ETicketError& e) {
        EXPECT_EQ(e.Message(), "NOSUCH:1 ticket item is not found");
    }
}

TEST(TicketTemplate, TenorCodesCountWeekdaysFromToday)
{
    const struct {
        QDate Date;
        const char* Code;
    } cases[] = {
        {kToday, "TOD"},                {QDate(2024, 3, 18), "TOM"}, {QDate(2024, 3, 19), "SPT"},
        {QDate(2024, 3, 25), "1W"},     {QDate(2024, 4, 15), "4W"},  {QDate(2024, 4, 18), "1M"},
        {QDate(2024, 5, 20), "2M"},     // the 18th is a Saturday: the next weekday
        {QDate(2025, 2, 18), "11M"},    {QDate(2025, 3, 18), "1Y"},  {QDate(2024, 3, 20), "???"},
        {QDate(2024, 3, 16), "???"},    {QDate(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TenorCode(c.Date, kToday), QString::fromLatin1(c.Code)) << c.Date.toString().toStdString();
}

TEST(TicketTemplate, PointsAndShortAmounts)
{
    // Points multiply by 10000: 0.0025 gives 25 and 1,000,000.00 gives 10000000000. A result that
    // is not whole, as with 0.000025, keeps the input. Short amounts use M for whole millions and
    // K for whole thousands, so 2,500,000 is 2500K. Amounts of 1,500 and below, negatives, empty
    // text and non-numbers are left as written.
    TLocaleScope english(TLocaleScope::English());
    const struct {
        const char* Value;
        const char* Points;
        const char* Short;
    } cases[] = {
        {"0.0025", "25", "0.0025"},      {"0.000025", "0.000025", "0.000025"}, {"1,000,000.00", "10000000000", "1M"},
        {"2,500,000", "25000000000", "2500K"}, {"1,500", "15000000", "1,500"}, {"999", "9990000", "999"},
        {"-1,000,000", "-10000000000", "-1,000,000"}, {"", "", ""}, {"abc", "abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointsText(QString::fromLatin1(c.Value)), QString::fromLatin1(c.Points)) << c.Value;
        EXPECT_EQ(ShortAmountText(QString::fromLatin1(c.Value)), QString::fromLatin1(c.Short)) << c.Value;
    }
    // Under the Russian locale, no-break-space grouping and a decimal comma are read as well.
    TLocaleScope russian(TLocaleScope::Russian());
    EXPECT_EQ(ShortAmountText(QString::fromUtf8("3\u00a0000\u00a0000,00")), "3M") << "grouping of the locale";
    EXPECT_EQ(PointsText(QStringLiteral("0,0025")), "25");
}

TEST(TicketAsText, TheDealingStyleLinesOfFxAndSwapTickets)
{
    TLocaleScope english(TLocaleScope::English());
    const auto fx = Ticket(dtFX, sbBuy,
                           {{tiCurrency, "USD/RUB"}, {tiSum1, "1000000"}, {tiRate, "92.5"}, {tiDate1, "2024-03-15"},
                            {tiOurDetails, "40702810900000001234/30101810400000000225"}});
    const auto swap = Ticket(dtFXSwap, sbSell,
                             {{tiCurrency, "EUR"}, {tiSum1, "250000"}, {tiRate, "99.1/99.35"},
                              {tiSwapDiff, "0.0025"}, {tiDate1, "2024-03-18/2024-04-18"}});
    // Each line ends in CR LF. The side is the local dealer's, and a sold swap prints I BUY AND
    // SELL. The swap's AT value is the swap difference in points. The part of the requisites after
    // the slash goes to CP and the part before it to ACC. Both labels print even when the
    // requisites are empty.
    const struct {
        const TKoviChatTicket* Ticket;
        const char* Text;
    } cases[] = {
        {fx.get(), "I BUY 1M USD AG RUB AT 92.5\r\nVAL TOD 15MAR2024\r\nCP 30101810400000000225\r\n"
                   "ACC 40702810900000001234\r\nALL AGREED?\r\n"},
        {swap.get(), "I BUY AND SELL 250K EUR AG RUB AT 25\r\nVAL TOM 18MAR2024 AND 1M 18APR2024\r\n"
                     "RATES ARE 99.1 AND 99.35\r\nCP \r\nACC \r\nALL AGREED?\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTicketRenderer::TicketAsText(*c.Ticket, kToday), QString::fromLatin1(c.Text));
    // Repo and unknown deal types have no dealing-style text.
    EXPECT_EQ(TTicketRenderer::TicketAsText(*Ticket(dtRepo, sbBuy, {{tiQuantity, "10"}}), kToday), "");
    EXPECT_EQ(TTicketRenderer::TicketAsText(*Ticket(dtUnknown, sbUnknown, {}), kToday), "");
}

TEST(TicketAsText, TheTenorCodesFollowTheClockPastMidnight)
{
    TLocaleScope english(TLocaleScope::English());
    const auto fx = Ticket(dtFX, sbSell, {{tiCurrency, "USD"}, {tiSum1, "1000000"}, {tiDate1, "2024-03-18"}});
    {
        // The overload without a date reads the renderer clock: one second before midnight on
        // Friday the 18th is TOM, and one second into Monday it is TOD.
        TClockScope friday(QDateTime(kToday, QTime(23, 59, 59)));
        EXPECT_TRUE(TTicketRenderer::TicketAsText(*fx).contains("VAL TOM 18MAR2024"));
    }
    {
        TClockScope monday(QDateTime(QDate(2024, 3, 18), QTime(0, 0, 1)));
        EXPECT_TRUE(TTicketRenderer::TicketAsText(*fx).contains("VAL TOD 18MAR2024"));
    }
}

TEST(BoxLines, EveryFramedLineIsEightyCodePointsWhateverTheText)
{
    const QString margin = QStringLiteral("     ");
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // The texts are empty, long, very long, a surrogate pair at the wrap point, tabs and mixed
    // line breaks, and every C0 control.
    const QString texts[] = {
        QString(),
        QString(200, u'x'),
        QString(10000, u'c'),
        QString(75, u'a') + smile + smile,      // a pair straddles the 76th unit
        QStringLiteral("tab\there\r\nsecond line\rthird\nfourth"),
        [] {
            QString all;
            for (char16_t c = 0; c < 32; ++c)
                all += QChar(c);
            return all;
        }(),
    };
    for (const QString& text : texts) {
        const QStringList lines = TTicketRenderer::BoxLines(text, margin);
        // Even empty text yields at least one framed line.
        ASSERT_FALSE(lines.isEmpty());
        QString inside;
        for (const QString& line : lines) {
            EXPECT_TRUE(line.startsWith(margin + u"|  ")) << line.toStdString();
            EXPECT_TRUE(line.endsWith(u'|')) << line.toStdString();
            // The width is counted in code points, so an emoji in the line counts once.
            EXPECT_EQ(line.mid(margin.size()).toUcs4().size(), kBoxLineWidth) << line.toStdString();
            for (const QChar c : line)
                EXPECT_GE(int(c.unicode()), 32) << "no control character inside a frame";
            // Strips the margin, the three-character left border and the closing bar to collect
            // the framed text.
            inside += line.mid(margin.size() + 3, line.size() - margin.size() - 4);
        }
        // A replacement character would mean a surrogate pair had been split between lines.
        EXPECT_FALSE(inside.contains(QChar::ReplacementCharacter));
    }
    // 200 characters give three lines, so one line holds between 67 and 99 of them.
    EXPECT_EQ(TTicketRenderer::BoxLines(QString(200, u'x'), margin).size(), 3);
    const QStringList split = TTicketRenderer::BoxLines(QString(75, u'a') + smile + smile, QString());
    ASSERT_EQ(split.size(), 2);
    EXPECT_TRUE(split[0].contains(smile)) << "the pair stays whole on the first line";
    // With no margin, the second emoji moves whole to the next line and comes first after the
    // border.
    EXPECT_TRUE(split[1].startsWith(u"|  " + smile));
    const QStringList tabbed = TTicketRenderer::BoxLines("tab\there\r\nsecond", QString());
    EXPECT_EQ(tabbed.size(), 2);
    // A tab becomes a backslash and 09, and CR LF ends the line, so this text gives two framed
    // lines.
    EXPECT_TRUE(tabbed[0].startsWith("|  tab\\09here  ")) << tabbed[0].toStdString();
}

TEST(TicketRenderer, ControlCharactersOfPhrasesAreShownAsHexCodes)
{
    QTextDocument document;
    // No fonts are given; the renderer still writes plain text.
    TTicketRenderer renderer(&document, nullptr, {});
    // In a plain line, C0 controls other than tab become a backslash and two upper-case hex
    // digits, while tab and DEL stay raw, unlike inside a frame.
    renderer.AddLine(QStringLiteral("a\x01z\x1f") + u'\x7f' + "\ttab", QTextCharFormat());
    // A bell item is printed after its marker and #BELL#, and its text is escaped the same way.
    renderer.PrintTalkItem(QStringLiteral("bell\x02"), titInBell, QDateTime());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("a\\01z\\1F\x7f\ttab\n^  #BELL# bell\\02"));
}

// A manager that is not logged on, with its firms and a fixed clock; talks and trades as the
// dealing core would fill them.
struct TPrintouts : testing::Test {
    // Members are built in declaration order and destroyed in reverse, so the locale and clock
    // scopes exist before the manager and outlive it.
    TLocaleScope English{TLocaleScope::English()};
    TClockScope Clock{kNow};
    TKoviChatManager Manager;
    QDateTime Start = QDateTime(kToday, QTime(10, 15, 2));
    TTalkFonts Fonts;

    TPrintouts()
    {
        // The manager reads Start through the captured this on each call, so later changes to
        // Start take effect.
        Manager.SetClock([this] { return Start; });
        // Default fonts first, then three colours that FontsAreAppliedToTheirRanges checks for.
        Fonts.Init();
        Fonts.InFont.setForeground(QColor(39, 39, 255));
        Fonts.TimeFont.setForeground(QColor(80, 80, 80));
        Fonts.MarkerFont.setForeground(QColor(128, 0, 0));
    }

    std::unique_ptr<TKoviChatTalk> ConfirmedTalk()
    {
        // The times are minutes and seconds past 10:00 today, matching the time stamps in the
        // expected printouts.
        auto talk = SampleFxDeal(Manager, 123, kBrokerDesk, QStringLiteral("USD"));
        const auto at = [](int m, int s) { return QDateTime(kToday, QTime(10, m, s)); };
        talk->AddTalkItem("Hello, KOVI here.\r\nWhat can we do for you?", titInText, at(15, 5));
        talk->AddTalkItem("1 mio USD/RUB please", titOutGiveWord, at(15, 40));
        talk->AddTalkItem("SELL_BUY: ->BUY\r\nSUM1: ->1,000,000.00", titOutTicket, at(16, 1));
        talk->AddTalkItem("Done at 92.5", titOutConfirmation, at(16, 40));
        talk->AddTalkItem(QString(), titInBell, at(16, 45));
        talk->AddTalkItem("Confirmed.", titInConfirmation, at(16, 50));
        talk->AddTalkItem(QString(), titInConfirmFinMark, at(16, 51));
        talk->SetConfirmationStatus(TConfirmationStatus{ctWeAgreed, ctTheyAgreed});
        return talk;
    }

    // Builds a trade the way a trade table row would load it. The status travels as its letter,
    // the firm is looked up by short name, and the ticket is copied from the talk through JSON.
    std::unique_ptr<TKoviChatTrade> Trade(const TKoviChatTalk& talk, TKoviTradeStatus status, const char* text)
    {
        TCMTradeTable record;
        record.TradeNo = 7;
        record.UserID = "PETROV";
        record.UserName = "Ivan Petrov";
        record.UserEMail = "petrov@sevtorg.example";
        record.TradeDate = QDateTime(kToday, QTime(10, 16, 51));
        record.EntryDate = QDateTime(kToday, QTime(10, 17, 3));
        record.Status = TradeStatusLetter(status);
        record.DealType = "FX";
        record.CpFirmShort = "KOVI";
        record.StatusText = QString::fromLatin1(text);
        auto trade = std::make_unique<TKoviChatTrade>();
        trade->SetFromRecord(record, Manager.FindFirm("SEVB"), nullptr);
        trade->SetTradeNo(7);
        trade->SetTalk(talk.TalkID(), const_cast<TKoviChatTalk*>(&talk));
        trade->Ticket()->SetAsJson(talk.Ticket()->AsJson());
        return trade;
    }

    static void CompareWithExpected(const QString& text, const QString& name)
    {
        // KOVI_RENDER_DATA_DIR is a compile-time string literal that is joined to the slash.
        const QString path = QStringLiteral(KOVI_RENDER_DATA_DIR "/") + name;
        // With KOVI_WRITE_EXPECTED set, the output overwrites the expected file before the
        // comparison, so the run regenerates the data and then passes.
        if (qEnvironmentVariableIsSet("KOVI_WRITE_EXPECTED")) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text.toUtf8());
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // Expected files are split on LF only, the same way as the rendered text.
        const QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n');
        const QStringList actual = text.split(u'\n');
        // Comparison runs to the longer line count, and value() gives empty text past the end, so
        // a missing or extra line fails at its own line number.
        for (qsizetype i = 0; i < qMax(expected.size(), actual.size()); ++i)
            EXPECT_EQ(actual.value(i), expected.value(i)) << name.toStdString() << " line " << i + 1;
    }

    // Each call renders into a fresh document with the fixture fonts and a fixed operator name,
    // and returns its plain text.
    QString Render(const std::function<void(TTicketRenderer&)>& print, TTalkDisplayOptions options)
    {
        QTextDocument document;
        TTicketRenderer renderer(&document, &Fonts, options);
        renderer.SetUserName("Print Operator");
        print(renderer);
        return document.toPlainText();
    }
};

TEST_F(TPrintouts, AConfirmedTalkPrintsAsTheBackOfficeFilesIt)
{
    const auto talk = ConfirmedTalk();
    // The same talk is printed with time stamps and ticket items shown, and then with no options,
    // each against its own file.
    CompareWithExpected(Render([&](TTicketRenderer& r) { r.PrintTalk(*talk); }, {tdoTimeStamps, tdoTickets}),
                        "talk_confirmed.txt");
    CompareWithExpected(Render([&](TTicketRenderer& r) { r.PrintTalk(*talk); }, {}), "talk_plain.txt");
}

TEST_F(TPrintouts, ATradePrintsItsOrderStatus)
{
    const auto talk = ConfirmedTalk();
    const struct {
        TKoviTradeStatus Status;
        const char* Text;
        const char* File;
    } cases[] = {
        {trExtracted, "", "trade_extracted.txt"},
        {trConfirmed, "", "trade_confirmed.txt"},
        {trCancelled, "", "trade_cancelled.txt"},
        {trOrderRejected, "Order 3 rejected: amount above the limit", "trade_rejected.txt"},
        {trOrderPlaced, "Order 3: 1000 lots placed", "trade_placed.txt"},
        {trWithdrawingOrder, "Withdrawal of order 3 requested", "trade_withdrawing.txt"},
        {trOrderWithdrawn, "Order 3 withdrawn", "trade_withdrawn.txt"},
        {trMatched, "Order 3: 1000 lots matched", "trade_matched.txt"},
    };
    // Each status has its own expected file, and the order messages go in as the trade's status
    // text.
    for (const auto& c : cases) {
        const auto trade = Trade(*talk, c.Status, c.Text);
        CompareWithExpected(Render([&](TTicketRenderer& r) { r.PrintTrade(*trade, false); }, {tdoTimeStamps}),
                            QString::fromLatin1(c.File));
    }
    const auto trade = Trade(*talk, trMatched, "Order 3: 1000 lots matched");
    // With the second argument true, the output is compared with trade_with_talk.txt.
    CompareWithExpected(Render([&](TTicketRenderer& r) { r.PrintTrade(*trade, true); }, {tdoTimeStamps}),
                        "trade_with_talk.txt");
}

TEST_F(TPrintouts, FontsAreAppliedToTheirRanges)
{
    const auto talk = ConfirmedTalk();
    QTextDocument document;
    TTicketRenderer renderer(&document, &Fonts, {tdoTimeStamps});
    renderer.SetUserName("Print Operator");
    renderer.PrintTalk(*talk);
    // Returns the format of the range covering the offset inside the first match's block, or a
    // default format if no range covers it. A failed find gives selectionStart -1, which the
    // EXPECT_GE catches.
    const auto formatAt = [&](const QString& text, int offset) {
        const int position = document.find(text).selectionStart() + offset;
        EXPECT_GE(position, offset) << text.toStdString();
        const QTextBlock block = document.findBlock(position);
        for (const QTextLayout::FormatRange& range : block.textFormats())
            if (position - block.position() >= range.start && position - block.position() < range.start + range.length)
                return range.format;
        return QTextCharFormat();
    };
    EXPECT_TRUE(formatAt("KOVI Dealing - negotiations ticket", 0).font().bold());
    EXPECT_FALSE(formatAt("Our Firm : ", 0).font().bold());
    EXPECT_EQ(formatAt("Our Firm : ", 0).foreground(), Fonts.TicketFont.foreground());
    EXPECT_EQ(formatAt("10:15:05    Hello", 0).foreground().color(), QColor(80, 80, 80)) << "time stamp";
    // Offset 12 skips the eight-character time and four spaces and lands on the phrase.
    EXPECT_EQ(formatAt("10:15:05    Hello", 12).foreground().color(), QColor(39, 39, 255)) << "incoming text";
    // Here offset 12 lands on the phrase after the outgoing marker and its space.
    EXPECT_EQ(formatAt("10:15:40  # 1 mio", 12).foreground(), Fonts.OutFont.foreground()) << "outgoing text";
    EXPECT_EQ(formatAt("#BELL#", 0).foreground().color(), QColor(128, 0, 0)) << "marker";
    EXPECT_EQ(formatAt("To Currency Desk", 0).foreground().color(), QColor(80, 80, 80)) << "header in the time font";
    // The print face is missing here; what stands in must keep the framed columns in line.
    EXPECT_TRUE(QFontInfo(formatAt("Our Firm : ", 0).font()).fixedPitch());
}

TEST_F(TPrintouts, AHugeTalkWithBadInputStaysFramed)
{
    auto talk = ConfirmedTalk();
    QString everyControl;
    // Every C0 control except NUL.
    for (char16_t c = 1; c < 32; ++c)
        everyControl += QChar(c);
    talk->Ticket()->SetItemValue(tiCom1, QString(10000, u'w'));
    talk->Ticket()->SetItemValue(tiCom2, everyControl);
    talk->Ticket()->SetItemValue(tiPrivateCom, "one\ttab\r\ntwo\r\nthree\r\nfour");
    for (int i = 0; i < 10000; ++i)
        talk->AddTalkItem(QStringLiteral("phrase %1").arg(i), i % 2 ? titInText : titOutText, Start);
    QTextDocument document;
    TTicketRenderer renderer(&document, &Fonts, {tdoTimeStamps});
    renderer.PrintTalk(*talk);
    const QStringList lines = document.toPlainText().split(u'\n');
    int framed = 0;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("     |")) || line.startsWith(QStringLiteral("     +"))) {
            ++framed;
            // Every framed line has the same length, margin included, however bad the text.
            EXPECT_EQ(line.size(), 85) << line.toStdString();
        }
    // The 10000-character comment alone needs more framed lines than this.
    EXPECT_GT(framed, 10000 / kBoxTextWidth);
    // The fourth line of the private comment is labelled User Info #4 and padded with spaces up to
    // the bar; 17 is the length of the label and its text.
    EXPECT_TRUE(lines.contains("     |  User Info #4 four" + QString(kBoxTextWidth - 17, u' ') + u'|'));
    EXPECT_TRUE(document.toPlainText().contains("phrase 9999"));

    // Status 99 is outside the named statuses, and DEAL NOSUCH leaves the deal type unknown. Even
    // with no fonts, the printout still says the ticket is not confirmed.
    const auto trade = Trade(*talk, TKoviTradeStatus(99), "");
    trade->Ticket()->SetAsJson("{\"DEAL\":\"NOSUCH\"}");
    QTextDocument other;
    TTicketRenderer(&other, nullptr, {}).PrintTrade(*trade, false);
    EXPECT_TRUE(other.toPlainText().contains("Ticket Not Confirmed"));
}

TEST_F(TPrintouts, PageBreaksSeparateObjects)
{
    const auto talk = ConfirmedTalk();
    const QString text = Render(
        [&](TTicketRenderer& r) {
            r.PrintTalk(*talk);
            r.AddPageBreak();
            r.PrintTalk(*talk);
        },
        {});
    // One explicit break between the two talks gives exactly one marker.
    EXPECT_EQ(text.count(kPageBreakMarker), 1);
    // The marker has four newlines before it and three after it.
    EXPECT_TRUE(text.contains(QStringLiteral("\n\n\n\n-----Page Break-----\n\n\n")));
}

} // namespace
