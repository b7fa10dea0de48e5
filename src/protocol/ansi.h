#pragma once
// The system's single-byte ("ANSI") code page, Windows-1251 on both ends of the wire.
// Conversion goes through glibc's iconv; characters the code page lacks become '?'.

#include <QByteArray>
#include <QString>

namespace ansi {

QByteArray FromUnicode(const QString& text);
QString ToUnicode(const char* bytes, qsizetype length);
inline QString ToUnicode(const QByteArray& bytes) { return ToUnicode(bytes.constData(), bytes.size()); }
// The characters of the text the code page cannot hold, each once (they would travel as '?').
QString Unencodable(const QString& text);

} // namespace ansi
