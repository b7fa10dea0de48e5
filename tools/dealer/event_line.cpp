/*
 * Builds one event line by appending " name=value" fields to the event word, quoting a value only
 * when it could break splitting on blanks or equals signs, and writes the finished text through
 * the debug console.
 */
#include "dealer/event_line.h"

#include "diag/debug_console.h"

QString TEventLine::Quote(const QString& value)
{
    // An empty value counts as not plain, so it prints as "" instead of vanishing; "a b" prints as
    // "a b" in quotes, while "EUR" stays bare.
    const bool plain = !value.isEmpty() && std::none_of(value.begin(), value.end(), [](QChar c) {
        return c.unicode() <= u' ' || c == u'"' || c == u'\\' || c == u'=';
    });
    if (plain)
        return value;
    QString quoted = QStringLiteral("\"");
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'"': quoted += QStringLiteral("\\\""); break;
        case u'\\': quoted += QStringLiteral("\\\\"); break;
        case u'\n': quoted += QStringLiteral("\\n"); break;
        case u'\r': quoted += QStringLiteral("\\r"); break;
        case u'\t': quoted += QStringLiteral("\\t"); break;
        default: quoted += c;
        }
    }
    return quoted + u'"';
}

TEventLine& TEventLine::Add(const QString& name, const QString& value)
{
    fText += u' ' + name + u'=' + Quote(value);
    return *this;
}

TEventLine& TEventLine::AddWord(const QString& word)
{
    fText += u' ' + word;
    return *this;
}

// Shares the console's lock with the transport's trace, so lines never interleave.
void TEventLine::Print() const { DebugWriteLine(fText); }
