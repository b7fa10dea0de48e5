// The window side of TFormPosition, in the GUI library: the model itself has no widgets.
#include "settings/positions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

bool TFormPosition::LoadPosition(QWidget* Target) const
{
    if (!fInitialized || !Target)
        return false;
    const QRect bounds(fLeft, fTop, fWidth, fHeight);
    Target->setGeometry(bounds);
    // A window placed on another monitor may be rescaled there on arrival; placing it again
    // once it is there gives it the stored size.
    const QScreen* target = QGuiApplication::screenAt(bounds.center());
    if (target && target != Target->screen())
        Target->setGeometry(bounds);
    Qt::WindowStates states = Target->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (fWindowState == wsMaximized)
        states |= Qt::WindowMaximized;
    Target->setWindowState(states);
    return true;
}

void TFormPosition::SavePosition(const QWidget* Source)
{
    if (!Source)
        return;
    const Qt::WindowStates states = Source->windowState();
    // A maximised or minimised window keeps the bounds it returns to.
    QRect bounds = Source->geometry();
    if (states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen) && Source->normalGeometry().isValid())
        bounds = Source->normalGeometry();
    SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height(),
              states & Qt::WindowMaximized ? wsMaximized : wsNormal);
}
