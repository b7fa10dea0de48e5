/*
 * Formats times for CSV cells and writes the lines to a file in one piece.
 */
#include "core/csv_file.h"

#include "core/manager.h"

#include "diag/save_file.h"

QString CsvDateTime(const QDateTime& aTime)
{
    return aTime.isValid() ? aTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QStringLiteral("30.12.1899 00:00:00");
}

QString CsvDate(const QDateTime& aTime)
{
    return aTime.isValid() ? aTime.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("30.12.1899");
}

void WriteCsvFile(const QString& aFileName, const QStringList& aLines)
{
    // Every line is gathered into one buffer and handed to SaveWholeFile at once. Its error text
    // is appended to the thrown message.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : aLines)
        bytes += line.toUtf8() + "\r\n";
    QString error;
    if (!SaveWholeFile(aFileName, bytes, error))
        throw EKoviChatManagerError(QStringLiteral("Cannot write file \"%1\". %2").arg(aFileName, error));
}
