#include "ui/kit/action_update_pump.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

TActionUpdatePump::TActionUpdatePump(QObject* parent)
    : QObject(parent)
{
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TActionUpdatePump::Update);
    // The shortcut map asks the focus object with ShortcutOverride before it matches a key.
    QCoreApplication::instance()->installEventFilter(this);
}

TActionUpdatePump::~TActionUpdatePump()
{
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TActionUpdatePump::Add(QObject* owner, std::function<void()> update)
{
    fEntries.push_back({owner, std::move(update)});
}

void TActionUpdatePump::Bind(QAction* action, std::function<bool()> rule, std::function<void()> effect)
{
    Add(action, [action, rule] { action->setEnabled(rule()); });
    connect(action, &QAction::triggered, this, [rule, effect] {
        if (rule())
            effect();
    });
}

void TActionUpdatePump::Update()
{
    // A rule may open nothing, but a rule's widget call may process events: no second pass inside.
    if (fUpdating)
        return;
    fUpdating = true;
    ++fPasses;
    fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(), [](const TEntry& e) { return !e.Owner; }),
                   fEntries.end());
    // By index: an update may add entries.
    for (size_t i = 0; i < fEntries.size(); ++i) {
        if (fEntries[i].Owner)
            fEntries[i].Update();
    }
    fUpdating = false;
}

bool TActionUpdatePump::eventFilter(QObject* watched, QEvent* event)
{
    // The override travels from the focus widget up to its window: one pass per key.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key != fLastOverride || key->timestamp() != fLastOverrideTime) {
            fLastOverride = key;
            fLastOverrideTime = key->timestamp();
            Update();
        }
    }
    return QObject::eventFilter(watched, event);
}
