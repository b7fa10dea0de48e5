/*
 * Supplies the filled ticket JSON of each deal type and a small in-memory securities table for the
 * ticket frame tool. The spot and repo samples name SU26238RMFS4, which is the first row of the
 * table. OUR_DETAILS in every sample equals the tool's own requisites text.
 */
#include "sample_tickets.h"

#include <QStandardItemModel>

QString SampleTicketJson(TDealType DealType)
{
    // The figures agree with each other. FX SUM1CC is 1000000 × 92.5 = 92500000; the swap's SUM2CC
    // is 1000000 × 92.75 = 92750000, with SWPDIF 92.75 − 92.5 = 0.25.
    switch (DealType) {
    case dtFX:
        return QStringLiteral(R"({"DEAL":"FX","SELL_BUY":"BUY","CURR":"USD/RUB","SUM1":"1000000.00",)"
                              R"("SUM1CC":"92500000.00","DATE1":"2024-03-15","RATE":"92.5",)"
                              R"("OUR_DETAILS":"40702810900000001234","THEIR_DETAILS":"30101810400000000225"})");
    case dtFXSwap:
        return QStringLiteral(R"({"DEAL":"FXSWAP","SELL_BUY":"SELL","CURR":"USD/RUB","SUM1":"1000000.00",)"
                              R"("SUM1CC":"92500000.00","SUM2":"1000000.00","SUM2CC":"92750000.00",)"
                              R"("DATE1":"2024-03-15/2024-04-15","RATE":"92.5/92.75","SWPDIF":"0.25",)"
                              R"("OUR_DETAILS":"40702810900000001234","OUR_DETAILS2":"DEPO 77"})");
    case dtInerbankLend:
        return QStringLiteral(R"({"DEAL":"IBL","SELL_BUY":"SELL","CURR":"RUB","SUM1":"100000000.00",)"
                              R"("SUM2":"10000000.00","DATE1":"2023-12-31","DATE2":"2024-12-31",)"
                              R"("DATE3":"2024-12-31","RATE":"10","BASE":"ACTUAL",)"
                              R"("OUR_DETAILS":"40702810900000001234"})");
    // AMOUNT is QTY × PRICE plus ACCINT: 1000 × 101.5 + 1234.56 = 102734.56.
    case dtSpot:
        return QStringLiteral(R"({"DEAL":"SPOT","SELL_BUY":"BUY","CURR":"RUB","DEALDATE":"2024-03-01",)"
                              R"("SUPDATE":"2024-03-04","PAYDATE":"2024-03-04","SECNAME":"SU26238RMFS4",)"
                              R"("QTY":"1000","PRICE":"101.5","ACCINT":"1234.56","AMOUNT":"102734.56",)"
                              R"("SCODE":"DVP","OUR_DETAILS":"40702810900000001234"})");
    // SUM2 fits 10000000 × (1 + 0.12 × 30 / 365) ≈ 10098630.14, using SUM1, RATE, TERM and BASE.
    // Several fields hold two values joined by "/", and the second value of REVALLEVEL is empty.
    case dtRepo:
        return QStringLiteral(R"({"DEAL":"REPO","SELL_BUY":"SELL","CURR":"RUB/RUB","SUM1":"10000000.00",)"
                              R"("SUM2":"10098630.14","DATE2":"2024-03-31","RATE":"12","BASE":"365",)"
                              R"("OUR_DETAILS":"40702810900000001234","OUR_DETAILS2":"DEPO 77",)"
                              R"("DEALDATE":"2024-03-01","SUPDATE":"2024-03-01/2024-03-31",)"
                              R"("SECNAME":"SU26238RMFS4","QTY":"100000","ACCINT":"12.34/15.67","AMOUNT":"100",)"
                              R"("SCODE":"DVP/DVP","CROSSRATE":"1/1","TERM":"30","WARRAN":"10","REINVEST":"Y",)"
                              R"("REVAL":"Y/N","REVALLEVEL":"5/"})");
    // Any deal type without a sample gets an empty JSON object.
    default:
        return QStringLiteral("{}");
    }
}

QStandardItemModel* NewSampleSecurities(QObject* Parent)
{
    // The model is owned by Parent, and each row's items by the model. Every row takes its first
    // three cells from the table and the same last three, "bond", "100" and "1.5".
    auto* model = new QStandardItemModel(0, 6, Parent);
    model->setHorizontalHeaderLabels({QStringLiteral("SECURITYID"), QStringLiteral("NAME"), QStringLiteral("SHORTNAME"),
                                      QStringLiteral("SECTYPE"), QStringLiteral("PREVWAPRICE"),
                                      QStringLiteral("ACCINT")});
    const char* rows[][3] = {{"SU26238RMFS4", "OFZ-PD 26238 15/05/2041", "OFZ 26238"},
                             {"SU26240RMFS0", "OFZ-PD 26240 30/07/2036", "OFZ 26240"},
                             {"RU000A0JX0J2", "Gazprom Capital 2", "GazCap2"},
                             {"RU000A1008J4", "Russian Railways 1R-07R", "RZD 1R-07R"}};
    for (const auto& row : rows) {
        QList<QStandardItem*> items;
        for (const char* text : {row[0], row[1], row[2], "bond", "100", "1.5"})
            items.append(new QStandardItem(QString::fromUtf8(text)));
        model->appendRow(items);
    }
    return model;
}
