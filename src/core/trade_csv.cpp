// A trade's CSV rows: the trade's own columns, then its ticket's.
#include "core/trade.h"

#include "core/csv_file.h"
#include "ticket/ticket.h"

// Builds the data row, plus the header row only when IncludeHeaders is set. The ticket's SaveToCSV
// runs on both strings, headers first and then data, so its columns follow the trade's in the same
// order.
void TKoviChatTrade::SaveToCSV(QStringList& Lines, bool IncludeHeaders, bool IncludeText,
                               TTalkDisplayOptions Options) const
{
    // Unlike the number and the status word, which are joined with explicit ';', the values passed
    // through cell and typed have no ';' of their own between them.
    const auto cell = &TKoviChatTicket::GetCSVText;
    const auto typed = &TKoviChatTicket::GetCSVTypedText;
    QString text;
    // Without IncludeText or without a talk, CALLTEXT stays empty but its column is still written.
    // Each talk line ends with CR LF inside that one field.
    if (IncludeText && fTalk) {
        QStringList lines;
        fTalk->GetTalkText(lines, Options);
        for (const QString& line : lines)
            text += line % u"\r\n";
    }
    // The number and the status word are never quoted.
    QString headers = QStringLiteral(
        "TRADENO;TRADESTATUS;TRADEDATE;ENTRYDATE;OURUSER;OUREMAIL;THEIRFIRM;STATUSTEXT;CALLID;CALLTOPIC;CALLTEXT;");
    // Eleven fields in the order of the header names. Without a talk, CALLID and CALLTOPIC get
    // empty strings.
    QString data = QString::number(fTradeNo) % u';' % TradeStatusWord(fStatus) % u';' % cell(CsvDate(fTradeDate)) %
                   cell(CsvDateTime(fEntryDate)) % typed(fUserName) % typed(fUserEMail) % typed(fCpFirmShort) %
                   typed(fStatusText) % cell(fTalk ? fTalk->TalkIDAsString() : QString()) %
                   typed(fTalk ? fTalk->Subject() : QString()) % typed(text);
    fTicket->SaveToCSV(headers, true);
    fTicket->SaveToCSV(data, false);
    if (IncludeHeaders)
        Lines << headers;
    Lines << data;
}

// The same rows, written to the file aCSVName through WriteCsvFile.
void TKoviChatTrade::SaveToCSV(const QString& aCSVName, bool IncludeHeaders, bool IncludeText,
                               TTalkDisplayOptions Options) const
{
    QStringList lines;
    SaveToCSV(lines, IncludeHeaders, IncludeText, Options);
    WriteCsvFile(aCSVName, lines);
}
