/*
 * Logs an exception and then hands it to the show callback, letting nothing escape either step.
 * HandleCurrent rethrows the exception in flight to sort it: a std::exception goes straight to
 * Handle, and anything else is wrapped in an error whose class name is its demangled type name.
 */
#include "diag/exception_handler.h"

#include "diag/error.h"
#include "diag/logging.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace {

// Stands for a thrown object that is not a std::exception.
class EUnknownException : public EKoviError {
public:
    explicit EUnknownException(QString typeName)
        : EKoviError(QStringLiteral("Unknown exception")), fTypeName(std::move(typeName)) {}
    QString ClassName() const override { return fTypeName; }

private:
    QString fTypeName;
};

QString CurrentExceptionTypeName()
{
    // Null when no exception is being handled; the generic name is then used.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("Exception");
    int status = 0;
    // The demangled buffer is allocated by the demangler with malloc, so it is released with free.
    // When demangling fails, the raw type name is reported instead.
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                           &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type->name());
}

} // namespace

void TExceptionHandler::Handle(const std::exception& e) noexcept
{
    LogException(e, true);
    if (!fOnShow)
        return;
    try {
        fOnShow(e);
    } catch (...) {
        // A failure to show an error must not take the place of the error itself.
    }
}

void TExceptionHandler::HandleCurrent() noexcept
{
    try {
        // Rethrowing is the only way here to learn the type of the exception in flight, which is
        // why the call must come from a catch block.
        throw;
    } catch (const std::exception& e) {
        Handle(e);
    } catch (...) {
        try {
            // Building the wrapper allocates its message, stack and type name. A failure there is
            // swallowed to keep the noexcept promise.
            Handle(EUnknownException(CurrentExceptionTypeName()));
        } catch (...) {
        }
    }
}
