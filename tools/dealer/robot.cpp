/*
 * Keeps a memory for each talk it accepted, keyed by local talk number, and a 200 ms timer that
 * walks the manager's active talks. Each remembered talk that is in tsTalk state gets one Step per
 * tick, which may end the talk, confirm, or give the word with a fixed phrase. Talks it did not
 * accept through IncomingCall are never touched.
 */
#include "dealer/robot.h"

#include "core/firm.h"
#include "core/manager.h"

TDealerRobot::TDealerRobot(TKoviChatManager& manager, int idleMs, QObject* parent)
    : QObject(parent), fManager(manager), fIdleMs(idleMs)
{
    fTimer.setInterval(200);
    QObject::connect(&fTimer, &QTimer::timeout, this, [this] { Tick(); });
    fTimer.start();
}

void TDealerRobot::IncomingCall(TKoviChatTalk* talk)
{
    // Assigning a fresh memory means a reused talk number starts over, not greeted and not ending.
    fTalks[talk->IntNum()] = TTalkMemory{};
    fManager.AcceptTalk(talk);
}

void TDealerRobot::Tick()
{
    // Nothing is sent while the manager is not connected.
    if (!fManager.IsConnected())
        return;
    for (const auto& talk : fManager.ActiveTalks()) {
        auto memory = fTalks.find(talk->IntNum());
        if (memory != fTalks.end() && talk->State() == tsTalk)
            Step(*talk, memory->second);
    }
}

bool TDealerRobot::Say(TKoviChatTalk& talk, int textType, const QString& text)
{
    talk.SetNotSentText(text);
    return fManager.SendChatText(&talk, TChatTextType(textType));
}

void TDealerRobot::Step(TKoviChatTalk& talk, TTalkMemory& memory)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Any new history item, the robot's own phrases included, restarts the idle clock; the first
    // look at a talk starts it too.
    if (!memory.LastActivity.isValid() || talk.GetTalkItemsCount() != memory.ItemsSeen) {
        memory.ItemsSeen = talk.GetTalkItemsCount();
        memory.LastActivity = now;
    }
    // While an earlier command awaits acknowledgement CanSendMsg is false, so at most one robot
    // command is in flight per talk.
    if (memory.Ending || !talk.CanSendMsg())
        return;
    // With an idle limit of 120000 ms, a talk without a new item for two minutes gets one
    // StopTalk, and Ending blocks any further action on it.
    if (memory.LastActivity.msecsTo(now) >= fIdleMs) {
        memory.Ending = true;
        fManager.StopTalk(&talk, true);
        return;
    }
    if (!talk.HasWordField())
        return;
    const TConfirmationStatus status = talk.ConfirmationStatus();
    if (status.Contains(ctWeAgreed))
        return;
    if (status.Contains(ctTheyAgreed)) {
        Say(talk, sifConfirm, QStringLiteral("Confirmed. Thank you for the deal."));
        return;
    }
    QString phrase;
    if (!memory.Greeted) {
        memory.Greeted = true;
        const QString firm = talk.ThisFirm() ? talk.ThisFirm()->FirmCode() : QString();
        phrase = QStringLiteral("Hello, %1 here. What can we do for you?").arg(firm);
    } else {
        bool sawTicket = false;
        // Only items added since the robot last gave the word are scanned, so a ticket seen in an
        // earlier turn does not count again.
        for (int i = memory.ItemsAnswered; i < talk.GetTalkItemsCount(); ++i) {
            TTalkItemType type = titNone;
            QDateTime time;
            talk.GetTalkItem(i, type, time);
            sawTicket = sawTicket || type == titInTicket;
        }
        phrase = sawTicket ? QStringLiteral("These terms suit us. Please confirm.")
                           : QStringLiteral("Please send us your ticket.");
    }
    Say(talk, sifGiveWord, phrase);
    memory.ItemsAnswered = talk.GetTalkItemsCount();
}
