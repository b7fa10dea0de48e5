#pragma once
// A call stack taken as bare return addresses (cheap enough to take whenever an error object is
// built) and turned into text only when someone reads it, from the debug information that the
// program file carries.

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TStackTrace {
public:
    TStackTrace() = default;

    // The caller's stack, without the `skip` innermost frames of the caller itself.
    static TStackTrace Capture(int skip = 0);

    bool IsEmpty() const noexcept { return !fFrames || fFrames->empty(); }
    int Size() const noexcept { return fFrames ? int(fFrames->size()) : 0; }

    // One line per frame, innermost first:
    // [address] {module} function (Line n, "file") — the parts that cannot be found are left out.
    QStringList Lines() const;

private:
    // Shared so that copying an exception object never allocates.
    std::shared_ptr<const std::vector<std::uintptr_t>> fFrames;
};
