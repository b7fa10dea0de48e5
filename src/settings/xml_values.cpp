/*
 * Reads and writes single typed values as the text of named child elements, and routes conversion
 * failures either to an exception or to the innermost TValueErrors on this thread. Each
 * TValueErrors links itself in on construction and unlinks on destruction, forming a per-thread
 * stack, so nested collectors must end in reverse order of creation, as scoped objects do.
 */
#include "settings/xml_values.h"

#include "settings/settings_error.h"

namespace {

// The text of a value element, or null when the element is missing or holds no text. A number
// or a flag that is only blanks counts as missing too: a document model drops such text.
const TXmlElement* ValueElement(const TXmlElement& node, const QString& name)
{
    const TXmlElement* child = node.Child(name);
    return child && child->HasText() ? child : nullptr;
}

thread_local TValueErrors* tCollecting = nullptr;

void ConversionError(const QString& name, const QString& text, const char* type)
{
    // Long texts are shortened for the message: a 50-character value shows its first 40 characters
    // followed by "...".
    QString shown = text.left(40);
    if (text.size() > shown.size())
        shown += QStringLiteral("...");
    ReportValueError(QStringLiteral("\"%1\" is not a valid %2 value for %3").arg(shown, QString::fromLatin1(type), name));
}

} // namespace

TValueErrors::TValueErrors() : fOuter(tCollecting) { tCollecting = this; }

TValueErrors::~TValueErrors() { tCollecting = fOuter; }

void ReportValueError(const QString& text)
{
    if (!tCollecting)
        throw EKoviChatSettingsError(text);
    // Only the innermost collector receives the message; an outer one sees nothing while an inner
    // one lives.
    tCollecting->fErrors << text;
}

QString ReadChildValue(const TXmlElement& node, const QString& name, const QString& defaultValue)
{
    const TXmlElement* child = ValueElement(node, name);
    // Strings are returned untrimmed, so a value of only blanks is kept as written, unlike numbers
    // and flags.
    return child ? child->Text() : defaultValue;
}

bool ReadChildValue(const TXmlElement& node, const QString& name, bool defaultValue)
{
    const TXmlElement* child = ValueElement(node, name);
    if (!child)
        return defaultValue;
    const QString text = child->Text().trimmed();
    if (text.isEmpty())
        return defaultValue;
    // Example: " TRUE " gives true, "2" gives true through the integer path, and "yes" is a
    // conversion error that leaves the default.
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    if (!ok) {
        ConversionError(name, child->Text(), "Boolean");
        return defaultValue;
    }
    return number != 0;
}

qint32 ReadChildValue(const TXmlElement& node, const QString& name, qint32 defaultValue)
{
    const TXmlElement* child = ValueElement(node, name);
    if (!child)
        return defaultValue;
    const QString text = child->Text().trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    const qint32 value = text.toInt(&ok, 10);
    if (!ok) {
        ConversionError(name, child->Text(), "integer");
        return defaultValue;
    }
    return value;
}

quint32 ReadChildValue(const TXmlElement& node, const QString& name, quint32 defaultValue)
{
    const TXmlElement* child = ValueElement(node, name);
    if (!child)
        return defaultValue;
    const QString text = child->Text().trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    // A leading minus skips the conversion and leaves ok false, so "-0" and "-5" are both reported
    // instead of being wrapped or accepted.
    const quint32 value = text.startsWith(u'-') ? 0 : text.toUInt(&ok, 10);
    if (!ok) {
        ConversionError(name, child->Text(), "unsigned integer");
        return defaultValue;
    }
    return value;
}

void WriteChildValue(TXmlElement& node, const QString& name, const QString& value)
{
    node.AddTextChild(name, value);
}

void WriteChildValue(TXmlElement& node, const QString& name, bool value)
{
    node.AddTextChild(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void WriteChildValue(TXmlElement& node, const QString& name, qint32 value)
{
    node.AddTextChild(name, QString::number(value));
}

void WriteChildValue(TXmlElement& node, const QString& name, quint32 value)
{
    node.AddTextChild(name, QString::number(value));
}
