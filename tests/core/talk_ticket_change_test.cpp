/*
 * Tests for the ticket change message exchanged by the two sides of a talk.
 * BuildTicketChangeMessage turns changed ticket items into wire groups and fills
 * NotDeliveredTicket with readable lines. ApplyTicketChange parses such a message into the local
 * ticket and returns the same kind of lines. CommitTicket makes current values the old ones, so
 * nothing is left changed. Fields are joined by character 4 and groups by character 3, and the
 * side and requisites on the wire are always the caller's.
 */
#include "talk_fixture.h"

#include <gtest/gtest.h>

namespace {

// Fields are decoded from UTF-8, so non-Latin text such as the round-trip details survives.
QString Wire(std::initializer_list<const char*> fields)
{
    QStringList parts;
    for (const char* s : fields)
        parts << QString::fromUtf8(s);
    return parts.join(QChar(4));
}

QString Groups(std::initializer_list<QString> groups)
{
    return QStringList(groups).join(QChar(3));
}

// Each side's ticket shows its own dealer's side; the wire always carries the caller's.
TEST(TicketChangeMessage, SideTravelsAsTheCallersSide)
{
    const struct {
        TDirection direction;
        const char* oldOnWire;
        const char* newOnWire;
    } cases[] = {{dOutgoing, "SELL", "BUY"}, {dIncoming, "BUY", "SELL"}};
    // A side change from sell to buy is sent as is by the caller and mirrored to BUY then SELL by
    // the called side. The readable line always shows the local side.
    for (const auto& c : cases) {
        TTalkFixture f;
        auto talk = f.Talk(c.direction);
        talk->Ticket()->SetPrevSellBuy(sbSell);
        talk->Ticket()->SetSellBuy(sbBuy);
        EXPECT_EQ(talk->BuildTicketChangeMessage(), Wire({"SELL_BUY", "OLD", c.oldOnWire, "NEW", c.newOnWire}));
        EXPECT_EQ(talk->NotDeliveredTicket(), "SELL_BUY:SELL->BUY");
    }
}

TEST(TicketChangeMessage, GroupsInItemOrderWithSideNeutralRequisites)
{
    TTalkFixture f;
    // The called side of an interbank lending deal, so both the side and the requisites are
    // mirrored on the wire.
    auto talk = f.Talk(dIncoming, dtInerbankLend);
    TKoviChatTicket& t = *talk->Ticket();
    t.SetItemValue(tiOurDetails, "ACC 1");
    t.SetOldValue(tiRate, "5.5");
    t.SetItemValue(tiRate, "5.25");
    t.SetPrevSellBuy(sbUnknown);
    t.SetSellBuy(sbSell);
    t.SetItemValue(tiPrivateCom, "never sent");

    // A called SELL travels as the caller's BUY, and our details travel as DETAILS2. The private
    // comment is left out. Groups come in item order with the side first, while the readable text
    // uses local names, LEND_BORROW for the side in a lending deal.
    EXPECT_EQ(talk->BuildTicketChangeMessage(),
              Groups({Wire({"SELL_BUY", "OLD", "UNKNOWN", "NEW", "BUY"}), Wire({"RATE", "OLD", "5.5", "NEW", "5.25"}),
                      Wire({"DETAILS2", "OLD", "", "NEW", "ACC 1"})}));
    EXPECT_EQ(talk->NotDeliveredTicket(), "LEND_BORROW:->LEND\r\nRATE:5.5->5.25\r\nOUR_DETAILS:->ACC 1");
}

TEST(TicketChangeMessage, NothingChangedGivesEmptyTexts)
{
    TTalkFixture f;
    auto talk = f.Talk();
    // A stale undelivered text is cleared when nothing has changed, and an empty message applies
    // nothing.
    talk->SetNotDeliveredTicket("stale");
    EXPECT_EQ(talk->BuildTicketChangeMessage(), QString());
    EXPECT_EQ(talk->NotDeliveredTicket(), QString());
    EXPECT_EQ(talk->ApplyTicketChange(QString()), QString());
}

// One parsed message, the item it should set on the receiving side, and the readable lines
// ApplyTicketChange returns.
struct TApplyCase {
    const char* name;
    TDirection direction;
    QString message;
    TTicketItem item;       // the item expected to change
    const char* oldValue;   // its old and current value afterwards
    const char* newValue;
    const char* lines;
};

void PrintTo(const TApplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApplyTicketChange : public testing::TestWithParam<TApplyCase> {};

TEST_P(ApplyTicketChange, SetsTheItemAndReturnsItsLine)
{
    const TApplyCase& c = GetParam();
    TTalkFixture f;
    auto talk = f.Talk(c.direction);
    // For unknown or refused tags the expected item stays empty, both old and current, while a
    // line is still returned.
    EXPECT_EQ(talk->ApplyTicketChange(c.message), QString::fromUtf8(c.lines));
    EXPECT_EQ(talk->Ticket()->OldValue(c.item), QString::fromUtf8(c.oldValue));
    EXPECT_EQ(talk->Ticket()->ItemValue(c.item), QString::fromUtf8(c.newValue));
}

// DETAILS1 holds the caller's requisites, so it lands in OUR_DETAILS for the caller and
// THEIR_DETAILS for the called side. DETAILS22 lands in THEIR_DETAILS2 for the caller. Spaces and
// line breaks around fields and groups are trimmed, and a missing NEW field reads as empty.
// Unknown tags, lower-case tags and PRIVATE_COMM change nothing. Several groups return lines
// separated by CR LF.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplyTicketChange,
    testing::Values(
        TApplyCase{"CallersSideReadByTheCaller", dOutgoing, Wire({"SELL_BUY", "OLD", "BUY", "NEW", "SELL"}), tiSellBuy,
                   "BUY", "SELL", "SELL_BUY:BUY->SELL"},
        TApplyCase{"CallersSideMirroredForTheCalled", dIncoming, Wire({"SELL_BUY", "OLD", "BUY", "NEW", "SELL"}),
                   tiSellBuy, "SELL", "BUY", "SELL_BUY:SELL->BUY"},
        TApplyCase{"CallersRequisitesAreTheirsForTheCalled", dIncoming, Wire({"DETAILS1", "OLD", "", "NEW", "X"}),
                   tiTheirDetails, "", "X", "THEIR_DETAILS:->X"},
        TApplyCase{"CallersRequisitesAreOursForTheCaller", dOutgoing, Wire({"DETAILS1", "OLD", "", "NEW", "X"}),
                   tiOurDetails, "", "X", "OUR_DETAILS:->X"},
        TApplyCase{"SecondRequisitesOfTheCalled", dOutgoing, Wire({"DETAILS22", "OLD", "a", "NEW", "b"}),
                   tiTheirDetails2, "a", "b", "THEIR_DETAILS2:a->b"},
        TApplyCase{"FieldsAndGroupsAreTrimmed", dOutgoing,
                   QString(QStringLiteral("\r\n") + Wire({" RATE ", "OLD", " 1.5", "NEW", "1.6 \t"}) + QStringLiteral("\r\n")), tiRate, "1.5",
                   "1.6", "RATE:1.5->1.6"},
        TApplyCase{"MissingFieldsAreEmpty", dOutgoing, Wire({"CURR", "OLD", "USD/RUB"}), tiCurrency, "USD/RUB", "",
                   "CURR:USD/RUB->"},
        TApplyCase{"UnknownTagIsShownAndChangesNothing", dOutgoing, Wire({"FOO", "OLD", "a", "NEW", "b"}), tiCurrency,
                   "", "", "FOO:a->b"},
        TApplyCase{"PrivateCommentIsNeverNegotiated", dOutgoing, Wire({"PRIVATE_COMM", "OLD", "", "NEW", "spy"}),
                   tiPrivateCom, "", "", "PRIVATE_COMM:->spy"},
        TApplyCase{"TagsAreCaseSensitive", dOutgoing, Wire({"rate", "OLD", "1", "NEW", "2"}), tiRate, "", "",
                   "rate:1->2"},
        TApplyCase{"SeveralGroupsGiveSeveralLines", dOutgoing,
                   Groups({Wire({"SUM1", "OLD", "1", "NEW", "2"}), Wire({"SUM2", "OLD", "3", "NEW", "4"})}), tiSum2, "3",
                   "4", "SUM1:1->2\r\nSUM2:3->4"}));

TEST(TicketChangeMessageApply, DealTypeCodesIgnoreCase)
{
    TTalkFixture f;
    auto talk = f.Talk(dOutgoing, dtUnknown);
    // Deal type codes match in any case, and the line shows both types' captions rather than the
    // codes.
    const QString lines = talk->ApplyTicketChange(Wire({"DEAL", "OLD", "fx", "NEW", "REPO"}));
    EXPECT_EQ(talk->Ticket()->PrevDealType(), dtFX);
    EXPECT_EQ(talk->Ticket()->DealType(), dtRepo);
    EXPECT_EQ(lines, QString("DEAL:" + DealTypeCaption(dtFX) + "->" + DealTypeCaption(dtRepo)));
}

TEST(TicketChangeMessageApply, SixFieldsAreAnErrorAfterTheGroupsBefore)
{
    TTalkFixture f;
    auto talk = f.Talk();
    const QString bad = Wire({"RATE", "OLD", "1", "NEW", "2", "extra"});
    try {
        // Groups are applied in order, so SUM1 ahead of the six-field group is kept while that
        // group's RATE is not. The error text quotes the bad group.
        talk->ApplyTicketChange(Groups({Wire({"SUM1", "OLD", "1", "NEW", "2"}), bad}));
        FAIL() << "no error";
    } catch (const EKoviChatManagerError& e) {
        EXPECT_EQ(e.Message(), QString("Invalid ticket - " + bad));
    }
    EXPECT_EQ(talk->Ticket()->ItemValue(tiSum1), "2");
    EXPECT_EQ(talk->Ticket()->ItemValue(tiRate), "");
}

// What one dealer sends, the other applies; after both commit, the two tickets agree side by side.
TEST(TicketChangeMessageApply, RoundTripBetweenCallerAndCalled)
{
    TTalkFixture f;
    auto caller = f.Talk(dOutgoing, dtUnknown);
    auto called = f.Talk(dIncoming, dtUnknown);
    TKoviChatTicket& t = *caller->Ticket();
    t.SetDealType(dtFXSwap);
    t.SetSellBuy(sbSell);
    t.SetItemValue(tiCurrency, "EUR/USD");
    t.SetItemValue(tiOurDetails, QString::fromUtf8("Счёт 1"));
    t.SetItemValue(tiTheirDetails2, "their 2");

    // The message is built before the caller commits, because committing makes current values old
    // and would leave nothing to send.
    const QString message = caller->BuildTicketChangeMessage();
    caller->CommitTicket();
    const QString lines = called->ApplyTicketChange(message);
    called->CommitTicket();

    // The called side returns as many lines as the caller's undelivered text, but named from its
    // own side. The caller's details become THEIR_DETAILS, the caller's THEIR_DETAILS2 becomes
    // OUR_DETAILS2, and an FX swap's side shows as SELL/BUY.
    const QStringList got = lines.split("\r\n");
    EXPECT_EQ(got.size(), caller->NotDeliveredTicket().split("\r\n").size());
    EXPECT_TRUE(got.contains("SELL_BUY:->SELL/BUY")) << lines.toStdString();
    EXPECT_TRUE(got.contains(QString::fromUtf8("THEIR_DETAILS:->Счёт 1"))) << lines.toStdString();
    EXPECT_TRUE(got.contains("OUR_DETAILS2:->their 2")) << lines.toStdString();
    const TKoviChatTicket& r = *called->Ticket();
    EXPECT_EQ(r.DealType(), dtFXSwap);
    // SELL on the caller's ticket reads as BUY on the called side's ticket.
    EXPECT_EQ(r.SellBuy(), sbBuy);
    EXPECT_EQ(r.ItemValue(tiCurrency), "EUR/USD");
    EXPECT_EQ(r.ItemValue(tiTheirDetails), QString::fromUtf8("Счёт 1"));
    EXPECT_EQ(r.ItemValue(tiOurDetails2), "their 2");
    EXPECT_TRUE(r.GetChangedItems().IsEmpty());
    EXPECT_TRUE(caller->Ticket()->GetChangedItems().IsEmpty());
}

TEST(TicketChangeMessageApply, CommitEndsTheEditing)
{
    TTalkFixture f;
    auto talk = f.Talk();
    talk->SetTicketIsChanging(true);
    talk->Ticket()->SetItemValue(tiRate, "1");
    talk->Ticket()->SetItemValue(tiPrivateCom, "mine");
    talk->CommitTicket();
    EXPECT_FALSE(talk->TicketIsChanging());
    // Commit copies current values into old ones only for negotiated items; the private comment's
    // old value stays empty.
    EXPECT_EQ(talk->Ticket()->OldValue(tiRate), "1");
    EXPECT_EQ(talk->Ticket()->OldValue(tiPrivateCom), "");
}

} // namespace
