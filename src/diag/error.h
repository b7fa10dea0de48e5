#pragma once
// Base of the program's exception classes: a translated message plus the class name that error
// texts and the error log print (for example "ESocketError: ..."), and the stack where the error
// was made, which the error log reports.

#include "diag/stack_trace.h"

#include <QByteArray>
#include <QString>
#include <exception>

class EKoviError : public std::exception {
public:
    explicit EKoviError(QString message, int helpContext = 0)
        : fMessage(std::move(message)), fUtf8(fMessage.toUtf8()), fHelpContext(helpContext),
          fStackTrace(TStackTrace::Capture()) {}

    const QString& Message() const noexcept { return fMessage; }
    int HelpContext() const noexcept { return fHelpContext; }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return fUtf8.constData(); }
    const TStackTrace& StackTrace() const noexcept { return fStackTrace; }

private:
    QString fMessage;
    QByteArray fUtf8;
    int fHelpContext;
    TStackTrace fStackTrace;
};

// Declares an exception class derived from `Base` that reports `Name` as its class name.
#define KOVI_DECLARE_ERROR(Name, Base)                                      \
    class Name : public Base {                                              \
    public:                                                                 \
        using Base::Base;                                                   \
        QString ClassName() const override { return QStringLiteral(#Name); } \
    }

// Raised by whole-buffer stream reads and writes that move fewer bytes than asked.
KOVI_DECLARE_ERROR(EReadError, EKoviError);
KOVI_DECLARE_ERROR(EWriteError, EKoviError);

inline const QString kStreamReadErrorText = QStringLiteral("Stream read error");
inline const QString kStreamWriteErrorText = QStringLiteral("Stream write error");

// Message and class name of any exception, for reasons and error-log entries.
inline QString ExceptionMessage(const std::exception& e)
{
    if (auto* k = dynamic_cast<const EKoviError*>(&e))
        return k->Message();
    return QString::fromUtf8(e.what());
}
inline QString ExceptionClassName(const std::exception& e)
{
    if (auto* k = dynamic_cast<const EKoviError*>(&e))
        return k->ClassName();
    return QStringLiteral("Exception");
}
