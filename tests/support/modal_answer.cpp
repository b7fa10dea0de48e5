/*
 * A 10 ms timer polls for the active modal widget. Each new visible window without
 * kNoAnswerProperty takes the front queued answer and has its class, object name, title and plain
 * text recorded. The answer itself is posted to run later, not from the timer's callback. fLast
 * keeps one window from taking a second answer on later polls. WaitFor runs short real event loops
 * until a condition holds or time runs out.
 */
#include "support/modal_answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

TModalAnswer::TModalAnswer()
{
    fTimer.setInterval(10);
    // The timer lives on the test thread, so it also fires inside the nested loops that exec()
    // starts.
    QObject::connect(&fTimer, &QTimer::timeout, [this] { Poll(); });
    fTimer.start();
}

TModalAnswer::~TModalAnswer() = default;

TModalAnswer& TModalAnswer::Then(TAnswer answer)
{
    fAnswers.push_back(std::move(answer));
    return *this;
}

void TModalAnswer::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // Nothing is done when there is no modal window, when it is the one last answered, when no
    // answer is queued, or when it is not shown yet.
    if (!modal || modal == fLast || fAnswers.empty() || !modal->isVisible())
        return;
    // Progress boxes (connecting) end by themselves and take no answer.
    if (modal->property(kNoAnswerProperty).toBool())
        return;
    fLast = modal;
    TSeen seen{QString::fromLatin1(modal->metaObject()->className()), modal->objectName(), modal->windowTitle(), {}};
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        QTextDocument doc;
        doc.setHtml(box->text());
        // Only text that looks like rich text goes through the HTML conversion, since parsing
        // plain text as HTML would merge its line breaks.
        seen.Text = Qt::mightBeRichText(box->text()) ? doc.toPlainText() : box->text();
    }
    fSeen.push_back(seen);
    TAnswer answer = std::move(fAnswers.front());
    fAnswers.pop_front();
    // Outside this timer's callback: an answer that opens another modal loop (OK starting a
    // connection) must leave the timer free to answer the windows of that loop.
    QPointer<QWidget> target(modal);
    QMetaObject::invokeMethod(
        qApp, [target, answer] { if (target) answer(target); }, Qt::QueuedConnection);
}

TModalAnswer::TAnswer TModalAnswer::Press(const QString& button)
{
    return [button](QWidget* modal) {
        const QList<QAbstractButton*> buttons = modal->findChildren<QAbstractButton*>();
        for (QAbstractButton* b : buttons) {
            // Ampersands are removed before comparing, so "&Yes" matches "Yes"; the first matching
            // button is clicked.
            if (b->objectName() == button || b->text().remove(u'&') == button) {
                b->click();
                return;
            }
        }
        // The failure is recorded, and a dialog is rejected so its exec() returns and the test
        // cannot hang; a window that is not a QDialog stays open.
        ADD_FAILURE() << "no button " << qPrintable(button) << " in " << modal->metaObject()->className();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
}

TModalAnswer::TAnswer TModalAnswer::Reject()
{
    return [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
}

TModalAnswer::TAnswer TModalAnswer::Accept()
{
    return [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    };
}

bool TModalAnswer::WaitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    // The condition is checked before any waiting, so a condition that already holds returns true
    // at once.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // A loop that really waits, so idle-time work (the action pump) runs as in the program.
        QEventLoop loop;
        // Each round runs an event loop for 10 ms before the condition and the deadline are
        // checked again.
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
