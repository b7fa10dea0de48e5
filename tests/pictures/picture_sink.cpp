/*
 * Writes widgets to PNG files named from the picture name and the lowercased language, and records
 * each path in the written or failed list that main prints. Save shows the widget before grabbing
 * it. SaveHidden only polishes and sizes it. SaveModal polls for a new modal window while a
 * blocking call runs, saves that window through Save, then closes it so the call can return.
 */
#include "picture_sink.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

bool TPictureSink::Save(QWidget* widget, const QString& name)
{
    widget->show();
    QTest::qWait(150); // layouts settle, indicators take a step
    // For example, name "edit-ticket" with language "Russian" gives
    // "<folder>/edit-ticket-russian.png".
    const QString file = QDir(fFolder).filePath(QStringLiteral("%1-%2.png").arg(name, fLanguage.toLower()));
    const bool ok = widget->grab().save(file);
    (ok ? fWritten : fFailed) << file;
    return ok;
}

bool TPictureSink::SaveHidden(QWidget* widget, const QString& name)
{
    // Polishing and adjustSize give an unshown widget its styled size, so grab has something to
    // draw without show().
    widget->ensurePolished();
    widget->adjustSize();
    QTest::qWait(150);
    const QString file = QDir(fFolder).filePath(QStringLiteral("%1-%2.png").arg(name, fLanguage.toLower()));
    const bool ok = widget->grab().save(file);
    (ok ? fWritten : fFailed) << file;
    return ok;
}

bool TPictureSink::SaveModal(const std::function<void()>& open, const QString& name)
{
    bool saved = false;
    // The modal already open, if any, is remembered so it is never taken for the new window.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before || !modal->isVisible())
            return;
        poll.stop();
        // The save and close are queued, so they run from the modal's event loop after the timeout
        // handler returns. The QPointer skips the work if the window is gone by then.
        QMetaObject::invokeMethod(
            qApp,
            [&, target = QPointer<QWidget>(modal)] {
                if (!target)
                    return;
                saved = Save(target, name);
                if (auto* dialog = qobject_cast<QDialog*>(target.data()))
                    dialog->reject();
                else
                    target->close();
            },
            Qt::QueuedConnection);
    });
    poll.start();
    // open blocks while its modal window runs, and the timer keeps polling during that time.
    open();
    // Stops polling in case no modal window ever appeared. `saved` then stays false.
    poll.stop();
    return saved;
}
