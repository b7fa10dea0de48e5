/*
 * Lists the loaded modules by walking the loader's program headers with dl_iterate_phdr, which
 * calls AddModule once per module with the list as its data pointer. A module's preferred base is
 * the lowest virtual address among its loadable segments, and its load address adds the loader's
 * offset to that. The list is sorted by load address afterwards.
 */
#include "diag/module_list.h"

#include "diag/data_folders.h"

#include <algorithm>
#include <limits>

#include <link.h>

namespace {

int AddModule(dl_phdr_info* info, size_t, void* data)
{
    ElfW(Addr) lowest = std::numeric_limits<ElfW(Addr)>::max();
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD)
            lowest = std::min(lowest, info->dlpi_phdr[i].p_vaddr);
    // A module without any PT_LOAD segment leaves lowest at its maximum and is skipped; returning
    // 0 continues the walk.
    if (lowest == std::numeric_limits<ElfW(Addr)>::max())
        return 0;
    auto& modules = *static_cast<QList<TModuleInfo>*>(data);
    TModuleInfo module;
    module.PreferredBase = lowest;
    // A position-independent library whose lowest segment asks for 0 and which the loader placed
    // at offset 0x7f0000000000 gets a preferred base of 0 and a load address of 0x7f0000000000.
    module.LoadAddress = info->dlpi_addr + lowest;
    // The program file itself is listed first and without a name.
    if (info->dlpi_name && *info->dlpi_name)
        module.Path = QString::fromLocal8Bit(info->dlpi_name);
    else if (modules.isEmpty())
        module.Path = ProgramFilePath();
    else
        return 0;
    // No exception may cross the C library's walk, which holds the loader's lock.
    try {
        modules << module;
    } catch (...) {
        // A non-zero return stops the walk, and the list keeps what was gathered before the
        // failure.
        return 1;
    }
    return 0;
}

} // namespace

QList<TModuleInfo> LoadedModules()
{
    QList<TModuleInfo> modules;
    dl_iterate_phdr(AddModule, &modules);
    // After sorting, the program file, listed first during the walk, may no longer come first.
    std::sort(modules.begin(), modules.end(),
              [](const TModuleInfo& a, const TModuleInfo& b) { return a.LoadAddress < b.LoadAddress; });
    return modules;
}
