/*
 * Checks the ticket model apart from its JSON. The code tables map deal types, sides, JSON keys
 * and transport tags to items, and the setters keep the code items in step with the enums.
 * Construction is tested with and without a source of own requisites, and change tracking is
 * measured against the agreed version. Assign, Clear and the CSV export are also covered. FxTicket
 * gives a typed ticket with nothing agreed, and Agree copies its current state into the agreed
 * version, so change tests can start from no differences.
 */
#include "print_qstring.h"

#include "i18n/translate.h"
#include "ticket/ticket.h"
#include "ticket/ticket_json.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Gives fixed answers to the three queries a new ticket makes of its requisites source.
class TFakeRequisites : public IOwnRequisites {
public:
    QString Requisites() const override { return S("Счёт 40702810"); }
    QString Requisites2() const override { return S("BIC 044525000"); }
    QString LocalComment() const override { return S("desk 3"); }
};

// An FX ticket as the local dealer filled it.
TKoviChatTicket FxTicket()
{
    // Seven items end up filled, the deal type and side code items included, and none of them is
    // agreed.
    TKoviChatTicket t(false);
    t.SetDealType(dtFX);
    t.SetSellBuy(sbBuy);
    t.SetItemValue(tiCurrency, S("USD/RUB"));
    t.SetItemValue(tiSum1, S("1000000"));
    t.SetItemValue(tiSum1CC, S("92500000.00"));
    t.SetItemValue(tiDate1, S("2024-03-15"));
    t.SetItemValue(tiRate, S("92.5"));
    return t;
}

// Makes the current state the agreed one.
void Agree(TKoviChatTicket& t)
{
    // Copies only the negotiated range of items; the change tests rely on it covering every item
    // FxTicket sets.
    t.SetPrevDealType(t.DealType());
    t.SetPrevSellBuy(t.SellBuy());
    for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i)
        t.SetOldValue(TTicketItem(i), t.ItemValue(TTicketItem(i)));
}

// ---- codes

TEST(TicketCodes, DealTypeCodesIgnoreCaseSideCodesDoNot)
{
    // Deal codes match ASCII letters regardless of case, so repo, IBL and FxSwap are found.
    // FORWARD and empty text give unknown.
    EXPECT_EQ(DealTypeFromCode(u"repo"), dtRepo);
    EXPECT_EQ(DealTypeFromCode(u"IBL"), dtInerbankLend);
    EXPECT_EQ(DealTypeFromCode(u"FxSwap"), dtFXSwap);
    EXPECT_EQ(DealTypeFromCode(u"FORWARD"), dtUnknown);
    EXPECT_EQ(DealTypeFromCode(u""), dtUnknown);
    EXPECT_EQ(DealTypeFromCode(u"\u017FPOT"), dtUnknown); // only ASCII letters fold
    // Side codes compare exactly, so a lower-case buy is unknown.
    EXPECT_EQ(SellBuyFromCode(u"BUY"), sbBuy);
    EXPECT_EQ(SellBuyFromCode(u"SELL"), sbSell);
    EXPECT_EQ(SellBuyFromCode(u"buy"), sbUnknown);
}

// Requisites travel side-neutral: what one side sends as its own the other reads as theirs.
TEST(TicketCodes, TransportTagsMirrorTheRequisitesBetweenDirections)
{
    // Each requisite's outgoing tag is its mirror's incoming tag, so details one side sends as
    // ours arrive as theirs.
    const TTicketItem pairs[][2] = {{tiOurDetails, tiTheirDetails}, {tiOurDetails2, tiTheirDetails2}};
    for (const auto& p : pairs) {
        EXPECT_EQ(ItemTransportTags[p[0]][dOutgoing], ItemTransportTags[p[1]][dIncoming]);
        EXPECT_EQ(ItemTransportTags[p[0]][dIncoming], ItemTransportTags[p[1]][dOutgoing]);
    }
    // Items outside the requisites range use one tag in both directions, and requisites use
    // different ones.
    for (int i = 0; i < kTicketItemCount; ++i) {
        const bool requisite = i >= tiOurDetails && i <= tiTheirDetails2;
        EXPECT_EQ(ItemTransportTags[i][dOutgoing] == ItemTransportTags[i][dIncoming], !requisite) << i;
    }
}

TEST(TicketCodes, EveryJsonKeyFindsItsOwnItem)
{
    for (int i = 0; i < kTicketItemCount; ++i) {
        // Lookup folds case, so the lower-case key finds the same item.
        EXPECT_EQ(TicketItemFromJsonKey(ItemJsonKeys[i]), i);
        EXPECT_EQ(TicketItemFromJsonKey(ItemJsonKeys[i].toString().toLower()), i);
    }
    // A key that only starts with a real key is not a match.
    EXPECT_EQ(TicketItemFromJsonKey(u"DEALS"), -1);
}

TEST(TicketCodes, SideTextDependsOnTheDealType)
{
    // A sold swap reads BUY/SELL and a bought one SELL/BUY, and loans read LEND or BORROW. An
    // unknown side gives UNKNOWN for a swap but empty text for a loan. A side outside the
    // enumeration gives empty text.
    const struct {
        TDealType Type;
        TSellBuy Side;
        const char* Text;
    } cases[] = {{dtFXSwap, sbSell, "BUY/SELL"}, {dtFXSwap, sbBuy, "SELL/BUY"}, {dtFXSwap, sbUnknown, "UNKNOWN"},
                 {dtInerbankLend, sbSell, "LEND"}, {dtInerbankLend, sbBuy, "BORROW"}, {dtInerbankLend, sbUnknown, ""},
                 {dtFX, sbSell, "SELL"}, {dtRepo, sbBuy, "BUY"}, {dtUnknown, sbUnknown, ""},
                 {dtSpot, TSellBuy(9), ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TKoviChatTicket::GetSellBuyVal(c.Type, c.Side), S(c.Text)) << int(c.Type) << "/" << int(c.Side);
}

TEST(TicketCodes, CaptionsComeFromTheLanguageWithTheCodeAsDefault)
{
    // The translator and default locale are global. The locale is saved and restored, and the
    // translator is freed before and after so other tests see neither change.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    FreeTranslator();
    // In English the unknown type has an empty caption.
    EXPECT_EQ(DealTypeCaption(dtInerbankLend), S("Interbank Loan"));
    EXPECT_EQ(DealTypeCaption(dtFXSwap), S("FX SWAP"));
    EXPECT_EQ(DealTypeCaption(dtUnknown), QString());
    Translator().SetLanguage(QStringLiteral("Russian"));
    EXPECT_EQ(DealTypeCaption(dtInerbankLend), S("Межбанковский кредит"));
    // With the sections cleared, the caption falls back to the upper-case code, and the unknown
    // type gets UNKNOWN instead of empty text.
    Translator().Sections().Clear();
    EXPECT_EQ(DealTypeCaption(dtRepo), S("REPO"));
    EXPECT_EQ(DealTypeCaption(dtUnknown), S("UNKNOWN"));
    FreeTranslator();
    QLocale::setDefault(saved);
}

// ---- creation and the setters' invariants

TEST(Ticket, ANewTicketTakesTheOwnRequisitesAndLocalComment)
{
    const TFakeRequisites requisites;
    // Both requisites go to the temporary details, not to OUR_DETAILS, and the local comment goes
    // to the private comment.
    const TKoviChatTicket t(true, &requisites);
    EXPECT_EQ(t.TmpDetails1(), requisites.Requisites());
    EXPECT_EQ(t.TmpDetails2(), requisites.Requisites2());
    EXPECT_EQ(t.ItemValue(tiPrivateCom), S("desk 3"));
    EXPECT_TRUE(t.ItemValue(tiOurDetails).isEmpty());
    EXPECT_FALSE(t.DetailsSet());
    EXPECT_FALSE(t.IsEdited());
}

TEST(Ticket, ANewTicketReadsTheInstalledSourceWhenGivenNone)
{
    EXPECT_TRUE(TKoviChatTicket(true).TmpDetails1().isEmpty());
    const TFakeRequisites requisites;
    // The source is removed right after construction so later tests see none; the ticket keeps
    // what it read.
    SetOwnRequisitesSource(&requisites);
    const TKoviChatTicket t(true);
    SetOwnRequisitesSource(nullptr);
    EXPECT_EQ(t.TmpDetails1(), requisites.Requisites());
    EXPECT_EQ(t.ItemValue(tiPrivateCom), S("desk 3"));
}

TEST(Ticket, ATicketForReceivedDataHasItsRequisitesSetAndNothingElse)
{
    const TKoviChatTicket t(false);
    // Received data counts as having its requisites set from the start.
    EXPECT_TRUE(t.DetailsSet());
    EXPECT_TRUE(t.TmpDetails1().isEmpty());
    EXPECT_TRUE(t.ItemValue(tiPrivateCom).isEmpty());
    EXPECT_EQ(t.AsJson(), S("{}"));
}

TEST(Ticket, OwnRequisitesBecomeAuthoritativeOnlyOnATypedTicket)
{
    // On a new ticket, requisites entered before a deal type do not count. After typing, their
    // details still do not, but our second details do.
    TKoviChatTicket t(true);
    t.SetItemValue(tiOurDetails, S("acc 1"));
    EXPECT_FALSE(t.DetailsSet());
    t.SetDealType(dtFX);
    t.SetItemValue(tiTheirDetails, S("acc 2"));
    EXPECT_FALSE(t.DetailsSet());
    t.SetItemValue(tiOurDetails2, S("acc 3"));
    EXPECT_TRUE(t.DetailsSet());
}

TEST(Ticket, SettersKeepTheCodeItemsInStep)
{
    TKoviChatTicket t(false);
    // The enum setters also write the code items, and the Prev setters write the agreed codes, so
    // OldValue reads IBL and BUY.
    t.SetDealType(dtFXSwap);
    t.SetSellBuy(sbSell);
    t.SetPrevDealType(dtInerbankLend);
    t.SetPrevSellBuy(sbBuy);
    EXPECT_EQ(t.ItemValue(tiDealType), S("FXSWAP"));
    EXPECT_EQ(t.ItemValue(tiSellBuy), S("SELL"));
    EXPECT_EQ(t.OldValue(tiDealType), S("IBL"));
    EXPECT_EQ(t.OldValue(tiSellBuy), S("BUY"));
    // A value outside the enumeration is taken as unknown.
    t.SetDealType(TDealType(17));
    EXPECT_EQ(t.DealType(), dtUnknown);
    EXPECT_EQ(t.ItemValue(tiDealType), S("UNKNOWN"));
}

TEST(Ticket, AnItemOutsideTheTableIsAnError)
{
    TKoviChatTicket t(false);
    // Indexes 35 and 200 lie outside the item table; reads, agreed-version writes and GetItemStr
    // all throw ETicketError.
    EXPECT_THROW(t.ItemValue(TTicketItem(35)), ETicketError);
    EXPECT_THROW(t.SetOldValue(TTicketItem(200), S("x")), ETicketError);
    try {
        t.GetItemStr(TTicketItem(35));
        FAIL() << "no error";
    } catch (const ETicketError& e) {
        EXPECT_EQ(e.Message(), S("Unsupported ticket item type in GetTicketItemStr()"));
    }
}

// ---- change tracking

TEST(TicketChanges, EverythingTypedIsAChangeUntilAgreed)
{
    TKoviChatTicket t = FxTicket();
    // With nothing agreed, every typed item is a change, listed in item order with the code items
    // included.
    EXPECT_EQ(t.GetChangedItems(), (TTicketItems{tiDealType, tiSellBuy, tiCurrency, tiSum1, tiSum1CC, tiDate1, tiRate}));
    Agree(t);
    EXPECT_TRUE(t.GetChangedItems().IsEmpty());
}

TEST(TicketChanges, ComparesExactlyAndNeverReportsThePrivateComment)
{
    TKoviChatTicket t = FxTicket();
    Agree(t);
    // Only the case differs, but the comparison is exact, so the currency counts as changed; the
    // private comment is never reported.
    t.SetItemValue(tiCurrency, S("usd/rub"));
    t.SetItemValue(tiPrivateCom, S("mine"));
    t.SetSellBuy(sbSell);
    EXPECT_EQ(t.GetChangedItems(), (TTicketItems{tiSellBuy, tiCurrency}));
}

TEST(TicketChanges, DiscardReturnsToTheAgreedVersionButKeepsThePrivateComment)
{
    TKoviChatTicket t = FxTicket();
    Agree(t);
    t.SetDealType(dtFXSwap);
    t.SetSellBuy(sbSell);
    t.SetItemValue(tiSum2, S("5"));
    t.SetItemValue(tiRate, S("93/94"));
    t.SetItemValue(tiPrivateCom, S("mine"));
    // Deal type and side come back together with their code items. SUM2 had no agreed value, so it
    // becomes empty.
    t.DiscardChanges();
    EXPECT_TRUE(t.GetChangedItems().IsEmpty());
    EXPECT_EQ(t.DealType(), dtFX);
    EXPECT_EQ(t.SellBuy(), sbBuy);
    EXPECT_EQ(t.ItemValue(tiDealType), S("FX"));
    EXPECT_EQ(t.ItemValue(tiRate), S("92.5"));
    EXPECT_TRUE(t.ItemValue(tiSum2).isEmpty());
    EXPECT_EQ(t.ItemValue(tiPrivateCom), S("mine"));
}

TEST(Ticket, AssignCopiesTheCurrentVersionOnly)
{
    const TFakeRequisites requisites;
    TKoviChatTicket source = FxTicket();
    source.SetItemValue(tiTheirDetails, S("their 1"));
    source.SetItemValue(tiTheirDetails2, S("their 2"));
    source.SetTmpDetails1(S("tmp"));
    source.SetOldValue(tiCurrency, S("EUR/RUB"));
    source.SetPrevDealType(dtSpot);

    TKoviChatTicket copy(true, &requisites);
    // Current values, DetailsSet and the temporary details come from the source, including its
    // empty private comment, but the agreed version is not taken.
    copy.Assign(&source, true);
    EXPECT_EQ(copy.DealType(), dtFX);
    EXPECT_EQ(copy.SellBuy(), sbBuy);
    EXPECT_EQ(copy.ItemValue(tiSum1), S("1000000"));
    EXPECT_EQ(copy.ItemValue(tiTheirDetails2), S("their 2"));
    EXPECT_TRUE(copy.ItemValue(tiPrivateCom).isEmpty()); // the source's (empty) private comment
    EXPECT_TRUE(copy.DetailsSet());
    EXPECT_EQ(copy.TmpDetails1(), S("tmp"));
    EXPECT_TRUE(copy.OldValue(tiCurrency).isEmpty());
    EXPECT_EQ(copy.PrevDealType(), dtUnknown);

    TKoviChatTicket withoutCp(false);
    // With false, the counterparty's requisites are left out, and the source keeps its own.
    withoutCp.Assign(&source, false);
    EXPECT_TRUE(withoutCp.ItemValue(tiTheirDetails).isEmpty());
    EXPECT_TRUE(withoutCp.ItemValue(tiTheirDetails2).isEmpty());
    EXPECT_EQ(source.ItemValue(tiTheirDetails), S("their 1"));

    // A null source changes nothing.
    withoutCp.Assign(nullptr, true);
    EXPECT_EQ(withoutCp.DealType(), dtFX);
}

TEST(Ticket, ClearEmptiesBothVersionsButKeepsTheRequisitesState)
{
    TKoviChatTicket t = FxTicket();
    Agree(t);
    t.SetTmpDetails2(S("tmp 2"));
    // Both versions and the enums are reset, but DetailsSet and the temporary details survive, so
    // the JSON is back to an empty object.
    t.Clear();
    EXPECT_EQ(t.DealType(), dtUnknown);
    EXPECT_EQ(t.PrevSellBuy(), sbUnknown);
    for (int i = 0; i < kTicketItemCount; ++i) {
        EXPECT_TRUE(t.ItemValue(TTicketItem(i)).isEmpty()) << i;
        EXPECT_TRUE(t.OldValue(TTicketItem(i)).isEmpty()) << i;
    }
    EXPECT_TRUE(t.DetailsSet());
    EXPECT_EQ(t.TmpDetails2(), S("tmp 2"));
    EXPECT_EQ(t.AsJson(), S("{}"));
}

// ---- CSV

TEST(TicketCsv, CellsAreQuotedWithQuotesDoubled)
{
    // Every cell ends with a semicolon. Non-empty text is quoted with inner quotes doubled, empty
    // text is only the semicolon, and line breaks and non-ASCII stay raw inside the quotes.
    EXPECT_EQ(TKoviChatTicket::GetCSVText(QString()), S(";"));
    EXPECT_EQ(TKoviChatTicket::GetCSVText(S("\"")), S("\"\"\"\";"));
    EXPECT_EQ(TKoviChatTicket::GetCSVText(S("a;b")), S("\"a;b\";"));
    EXPECT_EQ(TKoviChatTicket::GetCSVText(S("say \"hi\"\r\nбанк")), S("\"say \"\"hi\"\"\r\nбанк\";"));
}

TEST(TicketCsv, HeaderNamesEveryExportedColumn)
{
    QString csv;
    // The header row has no semicolon after its last column.
    TKoviChatTicket(false).SaveToCSV(csv, true);
    EXPECT_EQ(csv, S("DEALTYPE;DEALDIR;ASSET;AMOUNT;CNTRAMOUNT;AMOUNT2;CNTRAMOUNT2;VALUEDATE;MATURDATE;"
                     "INTRPAYDATE;EXCHNGRATE;SWAPDIFF;BASE;OURREQ;OURREQ2;THEIRREQ;THEIRREQ2;COMMENT1;COMMENT2;"
                     "BUYDATE;SUPPLYDATE;PAYDATE;SECNAME;SECNUM;SECVALUE;ACCRUEDINT;SECAMOUNT;SETTLEMENT;"
                     "EXCHNGRATIO;TERM;WARRAN;REINVEST;REVALUAT;REVALUATLVL"));
}

TEST(TicketCsv, RowHoldsStoredValuesAndNoPrivateComment)
{
    TKoviChatTicket t = FxTicket();
    t.SetItemValue(tiCom1, S("he said \"ok\""));
    t.SetItemValue(tiPrivateCom, S("secret"));
    QString csv = S("head\r\n");
    t.SaveToCSV(csv, false);
    // Values appear as stored, such as 1000000 and not a formatted amount. Empty items are bare
    // semicolons, and the private comment has no column.
    EXPECT_EQ(csv, S("head\r\n\"FX\";\"BUY\";\"USD/RUB\";\"1000000\";\"92500000.00\";;;\"2024-03-15\";;;\"92.5\";;;;;;;"
                     "\"he said \"\"ok\"\"\";;;;;;;;;;;;;;;;"));
    EXPECT_FALSE(csv.contains(S("secret")));
}

TEST(TicketCsv, DirectionColumnFollowsTheDealType)
{
    const struct {
        TDealType Type;
        TSellBuy Side;
        const char* Start;
    } cases[] = {{dtFXSwap, sbSell, "\"FXSWAP\";\"BUY/SELL\";"}, {dtInerbankLend, sbUnknown, "\"IBL\";;"},
                 {dtFXSwap, sbUnknown, "\"FXSWAP\";\"UNKNOWN\";"}, {dtUnknown, sbUnknown, "\"UNKNOWN\";;"}};
    // The direction column uses the side text of the deal type, so a loan with an unknown side is
    // empty there, and every row has 33 separators whatever is filled.
    for (const auto& c : cases) {
        TKoviChatTicket t(false);
        t.SetDealType(c.Type);
        t.SetSellBuy(c.Side);
        QString csv;
        t.SaveToCSV(csv, false);
        EXPECT_TRUE(csv.startsWith(S(c.Start))) << csv.toStdString();
        EXPECT_EQ(csv.count(u';'), 33) << csv.toStdString();
    }
}

} // namespace
