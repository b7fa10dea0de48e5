#pragma once
// Tells a window when the density it is drawn at changes: the window moved to a screen with
// another device pixel ratio or logical DPI, or its screen's logical DPI changed (the desktop's
// scaling was changed). Whatever the window rendered at a fixed density (the talk transcript's
// fonts and pictures) is rendered again then.

#include <QMetaObject>
#include <QObject>

#include <functional>

class QWidget;

class TScreenDensityWatch : public QObject {
    Q_OBJECT

public:
    struct TDensity {
        qreal PixelRatio = 1;
        qreal LogicalDpi = 96;
        bool operator==(const TDensity&) const = default;
    };
    using TProbe = std::function<TDensity(const QWidget*)>;

    // Watches aWindow (a top-level widget) from its first showing on.
    explicit TScreenDensityWatch(QWidget* aWindow);

    // Where the density is read; tests give their own (an offscreen screen never changes).
    void SetProbe(TProbe aProbe) { fProbe = std::move(aProbe); }
    const TDensity& Density() const { return fDensity; }

Q_SIGNALS:
    void densityChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the logical DPI of the screen the window is on now.
    void FollowScreen();
    void Check();

    QWidget* fWindow;
    TProbe fProbe;
    TDensity fDensity;
    bool fSeen = false;
    QMetaObject::Connection fScreenDpi;
};
