#pragma once
// The corner windows of the alerts: small frameless windows of our own that stay on top without
// taking the focus, stacked up from the bottom right corner of the screen, newest at the bottom
// edge and older ones pushed up, at most as many as fit. Each closes itself after its display time,
// on a click, or when its talk's alerts are closed.

#include "settings/alerts.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

class TAlertWindow : public QFrame {
    Q_OBJECT
public:
    // An incoming-call window carries the buttons Accept, Reject and a hidden Mute.
    TAlertWindow(const QString& aCaption, const QString& aText, const QPixmap& aImage, int32_t aTalkKey,
                 bool aIncomingCall, int aDisplayTimeMs);

    int32_t TalkKey() const { return fTalkKey; }
    bool IsIncomingCall() const { return fIncomingCall; }

Q_SIGNALS:
    void clicked();
    // 0 Accept, 1 Reject, 2 Mute.
    void buttonClicked(int aButtonIndex);
    void closing();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int32_t fTalkKey;
    bool fIncomingCall;
    QTimer* fHideTimer;
};

class TAlertWindowManager : public QObject, public IAlertDisplay {
    Q_OBJECT
public:
    explicit TAlertWindowManager(QObject* parent = nullptr);
    // The windows have no parent; they go with their manager.
    ~TAlertWindowManager() override;

    // Clicks go to the alert manager; the window that brings itself to the front is aWindow.
    void SetAlertManager(TAlertManager* aAlerts) { fAlerts = aAlerts; }
    void SetMainWindow(QWidget* aWindow) { fMainWindow = aWindow; }
    // The picture of an image index of the alert image list.
    void SetImageProvider(std::function<QPixmap(int)> aProvider) { fImages = std::move(aProvider); }
    void SetAlertDisplayTime(int ms) { fAlertDisplayTime = ms; }
    void SetIncomingCallDisplayTime(int ms) { fIncomingCallDisplayTime = ms; }
    // No more windows than this are shown at once; the oldest gives way.
    void SetMaxWindows(int aCount) { fMaxWindows = qMax(1, aCount); }
    int MaxWindows() const;

    // The windows shown, oldest first.
    QList<TAlertWindow*> Windows() const;

    void ShowAlert(const QString& aCaption, const QString& aText, int aImageIndex, int32_t aTalkKey) override;
    void ShowIncomingCall(const QString& aCaption, const QString& aText, int aImageIndex, int32_t aTalkKey) override;
    void CloseAlerts(std::optional<int32_t> aTalkKey) override;
    void BringAppToFront() override;

private:
    void Add(TAlertWindow* aWindow);
    void Remove(TAlertWindow* aWindow);
    void Restack();
    QPixmap Image(int aImageIndex) const;

    QPointer<TAlertManager> fAlerts;
    QPointer<QWidget> fMainWindow;
    std::function<QPixmap(int)> fImages;
    int fAlertDisplayTime = 20000;
    int fIncomingCallDisplayTime = 20000;
    int fMaxWindows = 0; // 0: as many as the screen's height holds, at most kMaxWindows
    QList<QPointer<TAlertWindow>> fWindows; // oldest first
};
