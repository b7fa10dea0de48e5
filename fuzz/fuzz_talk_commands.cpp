// Arbitrary talk commands and acknowledgements from the counterparty on a live talk, mixed with
// the local dealer's own sends. Each input byte pair is one step: a letter and a text length (the
// text follows); a step whose letter is a digit makes the local side send instead. After every
// step the command queue must stay consistent with the word rules: at most one acknowledged
// command outstanding besides the end of the talk, only letters that await an acknowledgement
// queued, sending allowed exactly when nothing is outstanding, and every history item typed.
#include "core/manager.h"
#include "ticket/ticket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void CheckConsistent(const TKoviChatTalk& talk)
{
    int pending = 0;
    for (char c : talk.CommandToConfirm()) {
        if (!std::strchr("bcfimtuw", c))
            abort();
        if (c != 'f')
            ++pending;
    }
    if (pending > 1)
        abort();
    if (talk.CanSendMsg() != talk.CommandToConfirm().empty())
        abort();
    for (int i = 0; i < talk.GetTalkItemsCount(); ++i) {
        TTalkItemType type;
        QDateTime time;
        talk.GetTalkItem(i, type, time);
        if (type == titNone || type > titOutConnLost)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    static TKoviChatManager manager;
    manager.SetTalkMessageWriter([](char, const QString&, int32_t, int32_t) { return true; });
    TKoviChatTalk talk(&manager, true);
    talk.SetState(tsTalk);
    talk.SetCpFirm(manager.FindOrAddFirm(QStringLiteral("B"), QStringLiteral("KOVI CURR"), QString()));
    talk.Ticket()->SetDealType(dtFX);
    talk.Ticket()->SetPrevDealType(dtFX);

    const QDateTime now = QDateTime::currentDateTime();
    size_t i = 0;
    while (i + 2 <= size) {
        const char letter = char(data[i]);
        const size_t length = std::min<size_t>(data[i + 1] % 32, size - i - 2);
        const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + i + 2), qsizetype(length));
        i += 2 + length;
        try {
            if (letter >= '0' && letter <= '9') {
                // The local dealer: a phrase, the word (sometimes with a ticket change), a
                // confirmation, a revocation, a bell, an interrupt or the end.
                if (!talk.CanSendMsg())
                    continue;
                if (letter == '7')
                    talk.Ticket()->SetItemValue(tiRate, text);
                talk.SetNotSentText(text);
                const int kind = letter - '0';
                if (kind <= sifBell)
                    manager.SendChatText(&talk, TChatTextType(kind));
                else if (kind == 8)
                    manager.Interrupt(&talk);
                else if (letter == '7')
                    manager.SendChatText(&talk, sifGiveWord);
                else
                    talk.WriteCommand('f', {});
            } else {
                manager.HandleTalkCommand(now, letter, text, &talk);
            }
        } catch (const EKoviChatManagerError&) {
            // Unexpected or wrong acknowledgements and bad ticket changes are the protocol's errors.
        }
        CheckConsistent(talk);
    }
    return 0;
}
