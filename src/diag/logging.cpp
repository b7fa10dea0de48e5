#include "diag/logging.h"

#include "diag/error.h"

#include <QDateTime>

#include <cstdio>

void LogException(const std::exception& e, const QString& where)
{
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
        + QStringLiteral(" [") + where + QStringLiteral("] ") + ExceptionClassName(e) + QStringLiteral(": ")
        + ExceptionMessage(e) + u'\n';
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
