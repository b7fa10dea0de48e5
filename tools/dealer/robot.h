#pragma once
// A counterparty to practise against: answers every call to its firm, speaks first when it gets
// the word, takes the ticket it is shown, confirms once the caller has confirmed, and ends talks
// that have gone quiet. It looks at its talks a few times a second and acts only when the talk
// allows a new command, so it never breaks the one-command-at-a-time rule.

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <map>

class TKoviChatManager;
class TKoviChatTalk;

class TDealerRobot : public QObject {
public:
    TDealerRobot(TKoviChatManager& manager, int idleMs, QObject* parent = nullptr);

    // Called for every incoming call.
    void IncomingCall(TKoviChatTalk* talk);

private:
    struct TTalkMemory {
        bool Greeted = false;
        bool Ending = false;
        int ItemsSeen = 0;
        int ItemsAnswered = 0; // history length when the robot last gave the word
        QDateTime LastActivity;
    };

    void Tick();
    void Step(TKoviChatTalk& talk, TTalkMemory& memory);
    bool Say(TKoviChatTalk& talk, int textType, const QString& text);

    TKoviChatManager& fManager;
    int fIdleMs;
    QTimer fTimer;
    std::map<int32_t, TTalkMemory> fTalks; // by local talk number
};
