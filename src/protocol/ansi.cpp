#include "protocol/ansi.h"

#include <QHash>

#include <array>

#include <iconv.h>

namespace ansi {
namespace {

constexpr const char* kCodePage = "CP1251";

// Windows-1251 maps every byte to one character (0x98 is the only hole), so the decode table is
// built once through iconv and decoding is a lookup afterwards.
const std::array<char16_t, 256>& DecodeTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        iconv_t cd = iconv_open("UTF-16LE", kCodePage);
        for (int b = 0; b < 256; ++b) {
            t[b] = u'?';
            if (cd == iconv_t(-1))
                continue;
            char in = char(b);
            char16_t out = 0;
            char* inPtr = &in;
            size_t inLeft = 1;
            char* outPtr = reinterpret_cast<char*>(&out);
            size_t outLeft = sizeof out;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && outLeft == 0)
                t[b] = out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
        return t;
    }();
    return table;
}

} // namespace

QString ToUnicode(const char* bytes, qsizetype length)
{
    const auto& table = DecodeTable();
    QString result(length, Qt::Uninitialized);
    QChar* out = result.data();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return result;
}

QByteArray FromUnicode(const QString& text)
{
    // The encode direction is the inverse of the decode table; 0x98 (unassigned) never appears.
    static const QHash<char16_t, char> encode = [] {
        QHash<char16_t, char> map;
        const auto& table = DecodeTable();
        for (int b = 255; b >= 0; --b)
            if (b < 0x80 || table[b] != u'?')
                map.insert(table[b], char(b));
        return map;
    }();
    QByteArray result(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    const QChar* src = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = src[i].unicode();
        if (unit < 0x80) {
            result[n++] = char(unit);
            continue;
        }
        // A surrogate pair is one character, and no single-byte code page holds it.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && src[i + 1].isLowSurrogate())
            ++i;
        result[n++] = encode.value(unit, '?');
    }
    result.truncate(n);
    return result;
}

QString Unencodable(const QString& text)
{
    if (ToUnicode(FromUnicode(text)) == text)
        return QString();
    QString missing;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length - 1;
        if (ToUnicode(FromUnicode(character)) != character && !missing.contains(character))
            missing += character;
    }
    return missing;
}

} // namespace ansi
