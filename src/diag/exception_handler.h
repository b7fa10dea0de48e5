#pragma once
// The application's handler of unhandled exceptions. No exception may leave an event handler
// through the event loop: the application object catches it in notify(), writes it to the error
// log and shows it the way the program shows errors, and the program goes on with the next event.

#include <QCoreApplication>

#include <exception>
#include <functional>

class TExceptionHandler {
public:
    // How the program shows an error after it was logged: a message box in the desktop client,
    // an event line in the headless dealer. Runs on the thread whose event failed; set it once,
    // before the event loop starts.
    using TShowException = std::function<void(const std::exception& e)>;

    void SetOnShow(TShowException show) { fOnShow = std::move(show); }

    // Logs and shows `e`; never throws.
    void Handle(const std::exception& e) noexcept;
    // The same for the exception being caught; call it from a catch block only. An object that is
    // not a std::exception is reported with its type name as the class and "Unknown exception".
    void HandleCurrent() noexcept;

    // Runs `f`; when it throws, handles the exception and returns `fallback`.
    template <class F, class R>
    R Guard(F&& f, R fallback) noexcept
    {
        try {
            return f();
        } catch (...) {
            HandleCurrent();
            return fallback;
        }
    }

private:
    TShowException fOnShow;
};

// An application class (QCoreApplication here, QApplication in the desktop client) whose
// notify() lets no exception through.
template <class Base>
class TGuardedApplication : public Base {
public:
    using Base::Base;

    TExceptionHandler& ExceptionHandler() { return fExceptionHandler; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        return fExceptionHandler.Guard([&] { return Base::notify(receiver, event); }, false);
    }

private:
    TExceptionHandler fExceptionHandler;
};

// The application object of the programs without windows.
using TKoviCoreApplication = TGuardedApplication<QCoreApplication>;
