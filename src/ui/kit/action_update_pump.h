#pragma once
// Runs the enabled/visible/checked rules of actions when the event loop goes idle and again just
// before a key is matched against the shortcuts, so a shortcut never meets a stale state. A rule
// is a plain function of the program's state; the action's effect asks it again before it runs,
// because a state may change between the last pass and the click.
//
//     TActionUpdatePump pump(window);
//     pump.Bind(loginAction, [this] { return CanLogin(); }, [this] { Login(); });
//     pump.Add(chatAction, [this, chatAction] { chatAction->setVisible(ChatEnabled()); });

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;

class TActionUpdatePump : public QObject {
public:
    explicit TActionUpdatePump(QObject* parent = nullptr);
    ~TActionUpdatePump() override;

    // Runs `update` at every pass while `owner` lives.
    void Add(QObject* owner, std::function<void()> update);
    // The action is enabled while `rule` holds; triggering it runs `effect` only if `rule` still
    // holds at that moment.
    void Bind(QAction* action, std::function<bool()> rule, std::function<void()> effect);

    // One pass now (tests, and after a change the user should see at once).
    void Update();
    int PassCount() const { return fPasses; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry {
        QPointer<QObject> Owner;
        std::function<void()> Update;
    };
    std::vector<TEntry> fEntries;
    bool fUpdating = false;
    const QEvent* fLastOverride = nullptr;
    quint64 fLastOverrideTime = 0;
    int fPasses = 0;
};
