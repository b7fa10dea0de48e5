// Replaying a talk body as the server stores it: records of an 8-byte time (big-endian Unix
// seconds, 0 for none), the origin ("F" for the calling dealer), the command letter, the text in
// the ANSI code page, and the terminator bytes 1 and 10.

#include "core/talk.h"
#include "protocol/ansi.h"
#include "protocol/data.h"

#include <cstring>

namespace {

constexpr int kRecordHeadSize = 10;
constexpr char kTerminator[2] = {1, 10};

// Item types by letter: the counterparty's, then ours.
struct TLetterItems {
    char Letter;
    TTalkItemType Theirs;
    TTalkItemType Ours;
};
constexpr TLetterItems kPlainRecords[] = {
    {'m', titInText, titOutText},
    {'w', titInGiveWord, titOutGiveWord},
    {'i', titInInterruptMark, titOutInterruptMark},
    {'f', titInFinMark, titOutFinMark},
    {'b', titInBell, titOutBell},
    {'l', titInConnLost, titOutConnLost},
};

const char* FindTerminator(const char* from, const char* end)
{
    for (const char* p = from; p + 1 < end; ++p)
        if (p[0] == kTerminator[0] && p[1] == kTerminator[1])
            return p;
    return nullptr;
}

} // namespace

void TKoviChatTalk::LoadTalkBody(const char* aBody, int aLength)
{
    // The body is the whole talk: what it rebuilds starts afresh (a talk may be fetched twice).
    fTalkItemsList.clear();
    fConfirmationStatus = TConfirmationStatus();
    if (!aBody || aLength <= 0)
        return;
    const char* const end = aBody + aLength;
    const char* pos = aBody;
    // A record needs more than its head: at least one byte follows it before the body ends.
    while (end - pos > kRecordHeadSize) {
        const QDateTime time = DecodeUnixDateTime(ReadBE64(pos));
        const bool byCaller = pos[8] == 'F';
        const char letter = pos[9];
        const char* text = pos + kRecordHeadSize;
        const char* terminator = FindTerminator(text, end);
        if (!terminator)
            return;
        const QString s = ansi::ToUnicode(text, terminator - text);
        pos = terminator + sizeof(kTerminator);

        const bool ours = byCaller == (fCallDirection == dOutgoing);
        const auto pick = [ours](TTalkItemType theirs, TTalkItemType mine) { return ours ? mine : theirs; };

        bool plain = false;
        for (const TLetterItems& r : kPlainRecords) {
            if (r.Letter == letter) {
                AddTalkItem(s, pick(r.Theirs, r.Ours), time);
                plain = true;
                break;
            }
        }
        if (plain)
            continue;
        switch (letter) {
        case 't':
            AddTalkItem(ApplyTicketChange(s), pick(titInTicket, titOutTicket), time);
            break;
        case 'c': {
            AddTalkItem(s, pick(titInConfirmation, titOutConfirmation), time);
            fConfirmationStatus.Include(ours ? ctWeAgreed : ctTheyAgreed);
            if (fConfirmationStatus.Contains(ours ? ctTheyAgreed : ctWeAgreed))
                AddTalkItem(QString(), pick(titInConfirmFinMark, titOutConfirmFinMark), time);
            break;
        }
        case 'u':
            AddTalkItem(s, pick(titInUnConfirmation, titOutUnConfirmation), time);
            fConfirmationStatus.Exclude(ours ? ctWeAgreed : ctTheyAgreed);
            break;
        default:
            AddTalkItem(ansi::ToUnicode(&letter, 1) + s, pick(titInUnknown, titOutUnknown), time);
            break;
        }
    }
}
