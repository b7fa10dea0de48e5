#pragma once
// The modules loaded into the process (the program file, shared libraries, the kernel's vDSO).

#include <QList>
#include <QString>

struct TModuleInfo {
    quint64 LoadAddress = 0;   // where its first loadable segment sits in memory
    quint64 PreferredBase = 0; // where its file asks to be loaded (0 for position-independent code)
    QString Path;
};

// Sorted by load address.
QList<TModuleInfo> LoadedModules();
