#pragma once
// The typing rules of the phrase box. Keys reach the talk controller (abbreviations) first, and only
// while the dealer may send a phrase; otherwise they are swallowed (moving the caret and copying
// stay possible). Enter without Shift, Ctrl or Alt sends the phrase; with one of them it breaks
// the line. Letters are upper-cased while the talk's style has caps lock on. The box holds at most
// kMaxPhraseLength characters, whether typed, pasted or inserted; what does not fit is refused
// with a beep, never cut.
//
// Standard phrases and the dealing keyboard's texts are typed through the same rules. The part of
// a standard phrase after its Enter waits until the talk may send again (the phrase before it is
// on its way) and is typed then, as long as the same talk is current.

#include "ui/standard_phrases.h"

#include <QHash>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

class TTalkController;

inline constexpr int kMaxPhraseLength = 900;

// The phrase box: a plain-text edit that keeps the length limit for pastes and drops as well, and
// turns pasted control characters into spaces (line breaks stay).
class TPhraseEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TPhraseEdit(QWidget* parent = nullptr);

    // Room left for text replacing the selection.
    int Room() const;
    // The warning sound of refused text; the system beep unless replaced.
    std::function<void()> OnBeep;
    void Beep();

    // Pasted text as the box takes it.
    static QString CleanPastedText(const QString& aText);

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

class TPhraseInput : public QObject {
    Q_OBJECT

public:
    struct THooks {
        std::function<bool()> CanSendPhrase;
        std::function<void()> SendPhrase; // runs the Send phrase action
        std::function<bool()> CapsLock;
        std::function<int()> CurrentTalk; // the current talk's number, -1 for none
    };

    // Takes over the controller's watch of the box, so that the order of the rules is kept.
    TPhraseInput(TPhraseEdit* aBox, TTalkController* aController, THooks aHooks, QObject* parent = nullptr);

    // A character as if the dealer typed it, with those modifier keys held; false when swallowed.
    bool TypeChar(QChar aChar, Qt::KeyboardModifiers aHeld = {});
    // A standard phrase, typed part by part.
    void InsertStandardPhrase(const QString& aText);
    // Text at the caret as one insert (the dealing keyboard's "I SELL"); false when it does not fit.
    bool InsertText(const QString& aText);
    // Types what waited for the talk; the window calls it at each update of its actions.
    void DeliverPending();
    bool HasPending() const { return !fPending.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Types the parts from the front of the queue while the talk can take them.
    void TypeParts();
    bool Insert(const QString& aText);

    QPointer<TPhraseEdit> fBox;
    QPointer<TTalkController> fController;
    THooks fHooks;
    // What waits, by talk number; each talk's rest is typed only while that talk is current.
    QHash<int, QList<TPhrasePart>> fPending;
};
