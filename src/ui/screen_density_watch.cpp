/*
 * Watches a top-level window's events and its screen's logical DPI signal, reading the density
 * through fProbe. It emits densityChanged when the reading differs from the last value seen. The
 * first Show only records the density without emitting. Screen changes re-attach the DPI
 * connection to the new screen before checking.
 */
#include "ui/screen_density_watch.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

TScreenDensityWatch::TDensity ReadDensity(const QWidget* aWindow)
{
    const QScreen* screen = aWindow->screen();
    // With no screen the logical DPI falls back to 96, the same as TDensity's default.
    return {aWindow->devicePixelRatioF(), screen ? screen->logicalDotsPerInch() : 96.0};
}

} // namespace

TScreenDensityWatch::TScreenDensityWatch(QWidget* aWindow) : QObject(aWindow), fWindow(aWindow), fProbe(ReadDensity)
{
    setObjectName(QStringLiteral("ScreenDensityWatch"));
    fWindow->installEventFilter(this);
}

bool TScreenDensityWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fWindow) {
        switch (event->type()) {
        case QEvent::Show:
            if (!fSeen) {
                fSeen = true;
                fDensity = fProbe(fWindow);
                FollowScreen();
            }
            break;
        case QEvent::ScreenChangeInternal:
            FollowScreen();
            Check();
            break;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
            Check();
            break;
#endif
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TScreenDensityWatch::FollowScreen()
{
    // Dropped first so that only the current screen's DPI changes call Check.
    disconnect(fScreenDpi);
    if (QScreen* screen = fWindow->screen())
        fScreenDpi = connect(screen, &QScreen::logicalDotsPerInchChanged, this, &TScreenDensityWatch::Check);
}

void TScreenDensityWatch::Check()
{
    const TDensity density = fProbe(fWindow);
    // Before the first reading any value is reported, since fSeen is still false.
    if (fSeen && density == fDensity)
        return;
    fSeen = true;
    fDensity = density;
    Q_EMIT densityChanged();
}
