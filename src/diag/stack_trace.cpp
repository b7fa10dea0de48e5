#include "diag/stack_trace.h"

#include <QFileInfo>

#include <boost/stacktrace.hpp>

#include <dlfcn.h>

namespace {

// More than the error log keeps, so that a cut list is still full.
constexpr int kMaxFrames = 64;

QString ModuleName(std::uintptr_t address)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
}

QString FrameLine(std::uintptr_t address)
{
    // A return address points after its call, possibly at the next line: look up the call itself.
    const boost::stacktrace::frame call(reinterpret_cast<const void*>(address - 1));
    QString line = QStringLiteral("[%1]").arg(quint64(address), 16, 16, QLatin1Char('0'));
    const QString module = ModuleName(address);
    if (!module.isEmpty())
        line += QStringLiteral(" {") + module + u'}';
    const std::string name = call.name();
    if (!name.empty())
        line += u' ' + QString::fromStdString(name);
    const std::size_t sourceLine = call.source_line();
    if (sourceLine > 0) {
        const QString file = QFileInfo(QString::fromStdString(call.source_file())).fileName();
        line += QStringLiteral(" (Line %1, \"%2\")").arg(sourceLine).arg(file);
    }
    return line;
}

} // namespace

TStackTrace TStackTrace::Capture(int skip)
{
    TStackTrace trace;
    try {
        const boost::stacktrace::stacktrace stack(std::size_t(skip) + 1, kMaxFrames);
        auto frames = std::make_shared<std::vector<std::uintptr_t>>();
        frames->reserve(stack.size());
        for (const boost::stacktrace::frame& f : stack)
            frames->push_back(reinterpret_cast<std::uintptr_t>(f.address()));
        trace.fFrames = std::move(frames);
    } catch (...) {
        // Without memory for the addresses the error goes on without its stack.
    }
    return trace;
}

QStringList TStackTrace::Lines() const
{
    QStringList lines;
    if (fFrames)
        for (std::uintptr_t address : *fFrames)
            lines << FrameLine(address);
    return lines;
}
