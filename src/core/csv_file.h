#pragma once
// What the CSV exports of talks and trades share: the time formats of their cells and the file.

#include <QDateTime>
#include <QString>
#include <QStringList>

// "dd.MM.yyyy hh:mm:ss" with dots and colons whatever the locale; a null time is the zero date
// of the stored form, 30.12.1899 00:00:00.
QString CsvDateTime(const QDateTime& aTime);
// "dd.MM.yyyy"; a null date is 30.12.1899.
QString CsvDate(const QDateTime& aTime);
// UTF-8 with a byte-order mark, each line ended by CR LF, replacing the file whole or leaving it
// as it was; EKoviChatManagerError when it cannot be written.
void WriteCsvFile(const QString& aFileName, const QStringList& aLines);
