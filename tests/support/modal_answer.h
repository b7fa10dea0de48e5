#pragma once
// Answers the modal windows (message boxes, dialogs) that the code under test opens with exec(),
// one answer per window in the order they appear, from a timer running inside their event loop.
// Records each window's title and text so a test can check what the dealer would have read.
//
//     TModalAnswer answer;
//     answer.Then(TModalAnswer::Press(QStringLiteral("Yes")));
//     window.CloseWithQuestion();              // runs the box; the answer clicks Yes
//     EXPECT_EQ(answer.Seen().value(0).Text, ...);

#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class QWidget;

class TModalAnswer {
public:
    // A modal window with this property set true is passed over (progress boxes).
    static constexpr const char* kNoAnswerProperty = "koviNoAnswer";

    using TAnswer = std::function<void(QWidget* modal)>;
    struct TSeen {
        QString ClassName;
        QString ObjectName;
        QString Title;
        QString Text; // a message box's text (plain), else empty
    };

    TModalAnswer();
    ~TModalAnswer();

    // The answer for the next modal window that appears.
    TModalAnswer& Then(TAnswer answer);
    // The windows answered so far.
    const std::vector<TSeen>& Seen() const { return fSeen; }
    int Pending() const { return int(fAnswers.size()); }
    // Forgets what was seen (not the pending answers).
    void Clear() { fSeen.clear(); }

    // Clicks the button whose text (without "&") or object name is `button`.
    static TAnswer Press(const QString& button);
    // reject() / accept() the dialog.
    static TAnswer Reject();
    static TAnswer Accept();

    // Waits (running events) until `done` holds or `ms` pass; true when it held.
    static bool WaitFor(const std::function<bool()>& done, int ms = 5000);

private:
    void Poll();

    QTimer fTimer;
    std::deque<TAnswer> fAnswers;
    std::vector<TSeen> fSeen;
    QPointer<QWidget> fLast;
};
