// The application's handler of unhandled exceptions, inside a guarded application object (this
// program has its own main for it), with the error log in a temporary home.
#include "diag/data_folders.h"
#include "diag/error.h"
#include "diag/exception_handler.h"
#include "diag/startup.h"
#include "temp_home.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <stdexcept>

namespace {

KOVI_DECLARE_ERROR(ETestError, EKoviError);

// Assumes main has constructed a TKoviCoreApplication; the static cast does no check of the
// instance's type.
TKoviCoreApplication& App()
{
    return *static_cast<TKoviCoreApplication*>(QCoreApplication::instance());
}

class UnhandledExceptions : public TTempHome {
protected:
    void SetUp() override
    {
        TTempHome::SetUp();
        // Every exception the handler shows lands here as "class: message" in fShown; with
        // fShowThrows set, the show step itself throws after recording, which the second test
        // relies on.
        App().ExceptionHandler().SetOnShow([this](const std::exception& e) {
            fShown << ExceptionClassName(e) + QStringLiteral(": ") + ExceptionMessage(e);
            if (fShowThrows)
                throw std::runtime_error("the dialog failed");
        });
    }
    void TearDown() override
    {
        // Clears the hook before the temporary home goes, since the lambda captures this fixture
        // while the application outlives it.
        App().ExceptionHandler().SetOnShow(nullptr);
        TTempHome::TearDown();
    }

    // Runs the event loop until a closure queued after everything else has run.
    bool RunUntilIdle(QObject* context)
    {
        QEventLoop loop;
        bool reached = false;
        QMetaObject::invokeMethod(
            context, [&] { reached = true; loop.quit(); }, Qt::QueuedConnection);
        // Guards against a hang: if the queued closure never runs, the timer quits the loop after
        // five seconds and the method returns false.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        return reached;
    }

    QByteArray ErrorLogText() const
    {
        // Concatenates every ERR*.txt under Errors in data folder 0, in name order; files that
        // fail to open are skipped, so an absent log yields empty text.
        const QDir folder(GetDataFolder(0) + QStringLiteral("Errors"));
        QByteArray text;
        for (const QString& name : folder.entryList({QStringLiteral("ERR*.txt")}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += file.readAll();
        }
        return text;
    }

    QStringList fShown;
    bool fShowThrows = false;
};

} // namespace

TEST_F(UnhandledExceptions, QueuedClosuresThatThrowAreLoggedShownAndTheLoopGoesOn)
{
    QObject context;
    // A custom error, a standard exception, a non-class value and a throw from a zero timer must
    // each reach the handler in this order, and the loop must keep running to the final closure.
    QMetaObject::invokeMethod(
        &context, [] { throw ETestError(QStringLiteral("Нарушение протокола")); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &context, [] { throw std::runtime_error("plain"); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &context, [] { throw 42; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &context, [] { throw ETestError(QStringLiteral("from a timer")); });

    ASSERT_TRUE(RunUntilIdle(&context));
    const QStringList expected{QStringLiteral("ETestError: Нарушение протокола"), QStringLiteral("Exception: plain"),
                               QStringLiteral("int: Unknown exception"), QStringLiteral("ETestError: from a timer")};
    EXPECT_EQ(fShown, expected);

    const QString log = QString::fromUtf8(ErrorLogText());
    qsizetype at = 0;
    for (const QString& headline : expected) {
        // Each headline must start a line and end with CRLF, searched from just past the previous
        // hit, so the log must hold them in the expected order.
        const qsizetype found = log.indexOf(u'\n' + headline + QStringLiteral("\r\n"), at);
        ASSERT_GE(found, at) << headline.toStdString() << " is logged, after the one before";
        at = found + 1;
    }
    // One call-list heading per logged exception: four throws, four headings.
    EXPECT_EQ(log.count(QStringLiteral("Список вызовов процедур")), 4);
}

TEST_F(UnhandledExceptions, FailureToShowIsSwallowedAfterTheErrorWasLogged)
{
    // The test passes only if the throw from the show hook is swallowed, the loop still reaches
    // its final closure, and the error was already logged.
    fShowThrows = true;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [] { throw ETestError(QStringLiteral("first")); }, Qt::QueuedConnection);
    ASSERT_TRUE(RunUntilIdle(&context));
    EXPECT_EQ(fShown, QStringList{QStringLiteral("ETestError: first")});
    EXPECT_TRUE(ErrorLogText().contains("ETestError: first\r\n"));
}

int main(int argc, char** argv)
{
    // PrepareProcess runs before the application is built, and the application lives through
    // RUN_ALL_TESTS so App() finds it in every test.
    PrepareProcess();
    TKoviCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
