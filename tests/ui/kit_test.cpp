// The shared small widgets: the action pump, the password edit, the history box.
#include "ui/kit/action_update_pump.h"
#include "ui/kit/history_combo_box.h"
#include "ui/kit/password_edit.h"

#include <QAction>
#include <QMainWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A real, blocking event loop for a while: the idle hook runs only when the loop waits.
void RunLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(ActionUpdatePump, RulesRunAtIdleAndBeforeAShortcutAndTheEffectAsksAgain)
{
    QMainWindow window;
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    window.addAction(action);
    TActionUpdatePump pump(&window);
    bool allowed = false;
    int runs = 0;
    pump.Bind(action, [&] { return allowed; }, [&] { ++runs; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    RunLoop(30); // idle passes
    EXPECT_FALSE(action->isEnabled());
    allowed = true;
    // No idle pass between the change and the key: the pass before the shortcut enables it.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);

    action->setEnabled(true);
    allowed = false; // the rule changed after the last pass: the effect refuses
    action->trigger();
    EXPECT_EQ(runs, 1);
    RunLoop(30);
    EXPECT_FALSE(action->isEnabled());
}

TEST(ActionUpdatePump, EntriesOfAGoneOwnerAreDropped)
{
    TActionUpdatePump pump;
    int calls = 0;
    auto* owner = new QObject;
    pump.Add(owner, [&] { ++calls; });
    pump.Update();
    delete owner;
    pump.Update();
    EXPECT_EQ(calls, 1);
}

TEST(PasswordEdit, HidesUntilRevealedAndCountsCodePoints)
{
    TPasswordEdit edit;
    edit.SetMaxCodePoints(3);
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    edit.RevealAction()->trigger();
    EXPECT_EQ(edit.echoMode(), QLineEdit::Normal);
    edit.RevealAction()->trigger();
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);

    // Three characters outside the basic plane are six UTF-16 units but three characters.
    const QString astral = QString::fromUcs4(U"\U0001F600\U0001F601\U0001F602");
    edit.insert(astral);
    EXPECT_EQ(edit.text(), astral);
    edit.insert(QStringLiteral("x"));
    EXPECT_EQ(edit.text(), astral); // a fourth cannot be typed
    EXPECT_EQ(CodePointCount(astral), 3);
}

TEST(HistoryComboBox, NewestFirstWithoutDuplicatesAndStoredAsCommaText)
{
    QSettings(QStringLiteral("KOVI"), QStringLiteral("Dealing")).remove(QStringLiteral("History"));
    {
        THistoryComboBox box;
        box.setObjectName(QStringLiteral("Host"));
        box.LoadHistory();
        box.AddToHistory(QStringLiteral("alpha"));
        box.AddToHistory(QStringLiteral("b, \"c\""));
        box.AddToHistory(QStringLiteral("ALPHA"));
        box.AddToHistory(QString());
        EXPECT_EQ(box.History(), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("b, \"c\"")}));
        EXPECT_EQ(box.currentText(), QStringLiteral("ALPHA"));
    }
    const QSettings store(QStringLiteral("KOVI"), QStringLiteral("Dealing"));
    EXPECT_EQ(store.value(QStringLiteral("History/Host")).toString(), QStringLiteral("ALPHA,\"b, \"\"c\"\"\""));
    THistoryComboBox again;
    again.setObjectName(QStringLiteral("Host"));
    again.LoadHistory();
    EXPECT_EQ(again.History(), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("b, \"c\"")}));
}

TEST(HistoryComboBox, CommaTextRoundTrips)
{
    const QStringList cases[] = {
        {},
        {QStringLiteral("a")},
        {QStringLiteral("with space"), QStringLiteral(""), QStringLiteral("q\"uote")},
        {QStringLiteral("x,y"), QStringLiteral("z")},
    };
    for (const QStringList& items : cases) {
        EXPECT_EQ(THistoryComboBox::FromCommaText(THistoryComboBox::ToCommaText(items)), items)
            << qPrintable(THistoryComboBox::ToCommaText(items));
    }
}

} // namespace
