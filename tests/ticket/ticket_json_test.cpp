/*
 * Checks the JSON form of a ticket in both directions. AsJson writes one compact, pure-ASCII
 * object whose members follow item order. SetAsJson first discards local changes back to the
 * agreed version, then applies members in document order, skipping unknown keys. ChangedFxTicket
 * and ExpectDiscarded work as a pair: the first builds a ticket whose current values differ from
 * its agreed ones, and the second checks that only the agreed values and the private comment are
 * left. The parameterised suites cover the text given to non-string values, malformed input that
 * is ignored, and valid JSON that is not an object, which throws.
 */
#include "print_qstring.h"

#include "ticket/ticket.h"

#include <gtest/gtest.h>

namespace {

// Reads the literal as UTF-8, so the Cyrillic and emoji literals below reach the QString intact.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

bool IsAscii(const QString& text)
{
    // Looks at UTF-16 units, so both halves of a surrogate pair fail the check just as a single
    // non-ASCII letter does.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; });
}

// An agreed FX ticket with a local change on top, so a discard is visible.
TKoviChatTicket ChangedFxTicket()
{
    // A ticket for received data; the Prev and Old setters below fill the agreed version, and the
    // plain setters fill the current one.
    TKoviChatTicket t(false);
    t.SetPrevDealType(dtFX);
    t.SetPrevSellBuy(sbBuy);
    t.SetOldValue(tiCurrency, S("USD/RUB"));
    t.SetOldValue(tiRate, S("92.5"));
    t.SetDealType(dtFXSwap);
    t.SetItemValue(tiCurrency, S("EUR/RUB"));
    // SUM2 has no agreed value, so a discard must leave it empty.
    t.SetItemValue(tiSum2, S("7"));
    // The private comment is expected to survive the discard.
    t.SetItemValue(tiPrivateCom, S("mine"));
    return t;
}

void ExpectDiscarded(const TKoviChatTicket& t)
{
    // Deal type, side and currency must be back at their agreed values. The rate was never changed
    // locally, so its check shows that the discard keeps agreed values instead of clearing them.
    EXPECT_EQ(t.DealType(), dtFX);
    EXPECT_EQ(t.SellBuy(), sbBuy);
    EXPECT_EQ(t.ItemValue(tiCurrency), S("USD/RUB"));
    EXPECT_EQ(t.ItemValue(tiRate), S("92.5"));
    EXPECT_TRUE(t.ItemValue(tiSum2).isEmpty());
    EXPECT_EQ(t.ItemValue(tiPrivateCom), S("mine"));
}

// ---- writing

TEST(TicketJsonWrite, MembersInItemOrderCompactAndAscii)
{
    TKoviChatTicket t(false);
    // The quote, the backslash and the newline must be escaped, and each Cyrillic letter must
    // become a backslash-u escape with upper-case hex.
    t.SetItemValue(tiOurDetails, S("Банк \"Север\"\\1\n"));
    t.SetItemValue(tiRate, S("92.5"));
    t.SetSellBuy(sbBuy);
    t.SetDealType(dtFX);
    t.SetItemValue(tiCurrency, S("USD/RUB"));
    // DEL is written raw and the slash is not escaped; only text outside ASCII or below a space is
    // turned into escapes.
    t.SetItemValue(tiCom1, S("a/b\x7f"));
    const QString json = t.AsJson();
    // The setters above run out of item order, yet the members come out sorted by item: DEAL,
    // SELL_BUY, CURR, RATE, OUR_DETAILS, COMM1.
    EXPECT_EQ(json, S("{\"DEAL\":\"FX\",\"SELL_BUY\":\"BUY\",\"CURR\":\"USD/RUB\",\"RATE\":\"92.5\","
                      "\"OUR_DETAILS\":\"\\u0411\\u0430\\u043D\\u043A \\\"\\u0421\\u0435\\u0432\\u0435\\u0440\\\"\\\\1\\u000A\","
                      "\"COMM1\":\"a/b\x7f\"}"));
    EXPECT_TRUE(IsAscii(json));
}

TEST(TicketJsonWrite, ANewTicketWithoutADealTypeIsAnEmptyObject)
{
    const TKoviChatTicket t(true);
    // Without a deal type no member is written at all, not even DEAL or SELL_BUY.
    EXPECT_EQ(t.AsJson(), S("{}"));
    EXPECT_FALSE(t.IsEdited());
}

// ---- reading

TEST(TicketJsonRead, CyrillicRequisitesSurviveTheRoundTrip)
{
    TKoviChatTicket t(false);
    t.SetDealType(dtInerbankLend);
    t.SetSellBuy(sbSell);
    t.SetItemValue(tiCurrency, S("RUB"));
    t.SetItemValue(tiOurDetails, S("ПАО «Северный банк», к/с 30101810400000000225\r\nБИК 044525225"));
    // The emoji is a surrogate pair; both units must be escaped and then rejoined for the round
    // trip to compare equal.
    t.SetItemValue(tiTheirDetails2, S("Ёлка 😀 \t tab"));
    t.SetItemValue(tiPrivateCom, S("личное"));

    const QString json = t.AsJson();
    EXPECT_TRUE(IsAscii(json));
    // The letters of the requisites must appear in escaped form, not be dropped.
    EXPECT_TRUE(json.contains(S("\\u041F\\u0410\\u041E")));

    TKoviChatTicket back(false);
    back.SetAsJson(json);
    EXPECT_EQ(back.DealType(), dtInerbankLend);
    EXPECT_EQ(back.SellBuy(), sbSell);
    // Comparing every item index, not only the ones set, also shows that reading adds no stray
    // values.
    for (int i = 0; i < kTicketItemCount; ++i)
        EXPECT_EQ(back.ItemValue(TTicketItem(i)), t.ItemValue(TTicketItem(i))) << i;
    // Writing the read ticket again must give the same text.
    EXPECT_EQ(back.AsJson(), json);
}

TEST(TicketJsonRead, KeysIgnoreCaseCodesAreMapped)
{
    TKoviChatTicket t(false);
    // Keys match regardless of case and NoSuchKey is skipped. Deal codes also fold case, but side
    // codes do not.
    t.SetAsJson(S("{\"curr\":\"USD/RUB\",\"Sell_Buy\":\"buy\",\"deal\":\"repo\",\"NoSuchKey\":\"x\"}"));
    EXPECT_EQ(t.ItemValue(tiCurrency), S("USD/RUB"));
    EXPECT_EQ(t.DealType(), dtRepo);
    // The code item holds the canonical upper-case code, not the text that came in.
    EXPECT_EQ(t.ItemValue(tiDealType), S("REPO"));
    EXPECT_EQ(t.SellBuy(), sbUnknown); // side codes keep their case
    EXPECT_EQ(t.ItemValue(tiSellBuy), S("UNKNOWN"));
}

TEST(TicketJsonRead, ItemsAbsentFromTheJsonKeepTheDiscardedValues)
{
    TKoviChatTicket t = ChangedFxTicket();
    // Reading starts from the agreed version, so DEAL and CURR revert even though the JSON never
    // names them, and only SUM1 then differs.
    t.SetAsJson(S("{\"SUM1\":\"100\"}"));
    EXPECT_EQ(t.ItemValue(tiSum1), S("100"));
    EXPECT_EQ(t.DealType(), dtFX);
    EXPECT_EQ(t.ItemValue(tiCurrency), S("USD/RUB"));
    EXPECT_TRUE(t.ItemValue(tiSum2).isEmpty());
    EXPECT_EQ(t.GetChangedItems(), TTicketItems{tiSum1});
}

// Members apply in document order: a later duplicate wins, and requisites count as set only
// once the deal type is known.
TEST(TicketJsonRead, MembersApplyInDocumentOrder)
{
    // A new ticket starts with DetailsSet false, unlike the received-data tickets used elsewhere
    // here.
    TKoviChatTicket t(true);
    t.SetAsJson(S("{\"OUR_DETAILS\":\"acc\",\"DEAL\":\"FX\",\"CURR\":\"A\",\"curr\":\"B\"}"));
    EXPECT_FALSE(t.DetailsSet());
    EXPECT_EQ(t.ItemValue(tiCurrency), S("B"));

    TKoviChatTicket u(true);
    // The same kind of member with DEAL first: the requisite now lands on a typed ticket.
    u.SetAsJson(S("{\"DEAL\":\"FX\",\"OUR_DETAILS\":\"acc\"}"));
    EXPECT_TRUE(u.DetailsSet());
}

struct TValueCase {
    const char* Member; // the JSON of one member value of SUM1
    // The item text expected after reading. It is empty for null, objects and arrays.
    const char* Text;
};

class TicketJsonValue : public ::testing::TestWithParam<TValueCase> {};

TEST_P(TicketJsonValue, NonStringValuesHaveAFixedText)
{
    TKoviChatTicket t(false);
    // Nothing agreed this value, so the discard inside SetAsJson drops it and the result comes
    // from the member alone.
    t.SetItemValue(tiSum1, S("before"));
    t.SetAsJson(S("{\"SUM1\":") + S(GetParam().Member) + u'}');
    EXPECT_EQ(t.ItemValue(tiSum1), S(GetParam().Text)) << GetParam().Member;
}

// Numbers keep their written form instead of being reparsed, true and false become words, and
// null, objects and arrays give an empty item. String escapes are decoded, and an escaped
// surrogate pair becomes one character.
INSTANTIATE_TEST_SUITE_P(Cases, TicketJsonValue, ::testing::Values(
    TValueCase{"\"1.50\"", "1.50"},
    TValueCase{"1.50", "1.50"},        // a number as written
    TValueCase{"-2e+3", "-2e+3"},
    TValueCase{"0", "0"},
    TValueCase{"true", "true"},
    TValueCase{"false", "false"},
    TValueCase{"null", ""},
    TValueCase{"{\"a\":[1,{\"b\":null}]}", ""},
    TValueCase{"[]", ""},
    TValueCase{"\"\\u0041\\n\\/\\\\\\\"\\b\\f\\r\\t\"", "A\n/\\\"\b\f\r\t"},
    TValueCase{"\"\\ud83d\\ude00\"", "😀"}));

TEST(TicketJsonRead, ALoneSurrogateIsKeptAsItCame)
{
    TKoviChatTicket t(false);
    t.SetAsJson(S("{\"COMM1\":\"\\uD800x\"}"));
    // The unpaired high surrogate is stored as that single unit and is escaped back the same way
    // on writing.
    EXPECT_EQ(t.ItemValue(tiCom1), QString(QChar(0xD800)) + u'x');
    EXPECT_TRUE(t.AsJson().endsWith(S(",\"COMM1\":\"\\uD800x\"}"))) << t.AsJson().toStdString();
}

class TicketJsonInvalid : public ::testing::TestWithParam<const char*> {};

TEST_P(TicketJsonInvalid, IsIgnoredAfterTheDiscard)
{
    TKoviChatTicket t = ChangedFxTicket();
    // Each case breaks one JSON rule, for example a leading BOM, a leading zero, a trailing comma
    // or text after the object. None throws, but the discard before parsing has already happened.
    EXPECT_NO_THROW(t.SetAsJson(S(GetParam())));
    ExpectDiscarded(t);
}

INSTANTIATE_TEST_SUITE_P(Cases, TicketJsonInvalid, ::testing::Values(
    "", "   ", "{", "}", "{\"CURR\":}", "{\"CURR\" \"x\"}", "{'CURR':'x'}", "{\"CURR\":\"x\",}",
    "{\"CURR\":\"x\"} x", "{\"CURR\":\"x\"}{}", "{\"CURR\":01}", "{\"CURR\":+1}", "{\"CURR\":1.}",
    "{\"CURR\":.5}", "{\"CURR\":1e}", "{\"CURR\":NaN}", "{\"CURR\":tru}", "{\"CURR\":\"a\x01\"}",
    "{\"CURR\":\"\\x\"}", "{\"CURR\":\"\\u12G4\"}", "{\"CURR\":\"\\u12\"}", "{\"CURR\":\"abc",
    "{\"CURR\":[1,]}", "{\"CURR\":[1 2]}", "{\"CURR\":{\"a\"}}", "{\"CURR\":{1:2}}", "[1,]", "\xEF\xBB\xBF{}",
    "{\"CURR\":\"x\"]", "{\"CURR\":[}"));

class TicketJsonNotObject : public ::testing::TestWithParam<const char*> {};

TEST_P(TicketJsonNotObject, IsAnInvalidCastAfterTheDiscard)
{
    TKoviChatTicket t = ChangedFxTicket();
    // Well-formed JSON whose top level is not an object throws EInvalidCast, and the discard has
    // already taken place by then.
    EXPECT_THROW(t.SetAsJson(S(GetParam())), EInvalidCast);
    ExpectDiscarded(t);
}

INSTANTIATE_TEST_SUITE_P(Cases, TicketJsonNotObject,
                         ::testing::Values("[]", "[{\"CURR\":\"x\"}]", "\"x\"", "1", "-0.5e3", "null", " true ", "false"));

TEST(TicketJsonRead, DeepNestingIsReadWithoutRecursion)
{
    // At a million levels, depth alone is what is being tested.
    const int depth = 1000000;
    const QString nested = QString(depth, u'[') + QString(depth, u']');
    TKoviChatTicket t(false);
    // An unknown key with a balanced deep array is skipped, and the member after it is still read.
    t.SetAsJson(S("{\"X\":") + nested + S(",\"CURR\":\"ok\"}"));
    EXPECT_EQ(t.ItemValue(tiCurrency), S("ok"));

    TKoviChatTicket u(false);
    // The unclosed brackets make the whole text invalid, so CURR is never applied.
    u.SetAsJson(S("{\"X\":") + QString(depth, u'[') + S(",\"CURR\":\"ok\"}"));
    EXPECT_TRUE(u.ItemValue(tiCurrency).isEmpty());

    TKoviChatTicket v(false);
    // The balanced array alone is valid JSON but not an object.
    EXPECT_THROW(v.SetAsJson(nested), EInvalidCast);
}

TEST(TicketJsonRead, AHugeValueIsKept)
{
    // Four million non-ASCII units, each needing a six-character escape in the JSON, must come
    // back without truncation.
    const QString big(4 * 1024 * 1024, u'\u0416');
    TKoviChatTicket t(false);
    t.SetItemValue(tiCom2, big);
    const QString json = t.AsJson();
    TKoviChatTicket back(false);
    back.SetAsJson(json);
    EXPECT_EQ(back.ItemValue(tiCom2), big);
}

} // namespace
