#pragma once
// Process settings every program of the project applies before it creates its application object.

#include <QByteArray>
#include <QtGlobal>

// Qt's own event dispatcher instead of the GLib one: every reply from the dealing server crosses
// the main thread's event loop, and the GLib loop adds tens of microseconds to each crossing.
inline void PrepareProcess()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", QByteArray("1"));
}
