/*
 * Writes ticket values as a flat JSON object of string members and reads ticket JSON back in one
 * pass. Writing walks the items in order, skips empty values and escapes each value through
 * AppendEscaped. Reading goes through TJsonScanner. ReadTicketJson tells a top-level object from
 * any other value. An object's members are parsed by ReadObjectMembers and kept when
 * TicketItemFromJsonKey knows the key; any other value is only checked by SkipValue. Containers
 * nested in members are checked by SkipValue with its own bracket stack, and any failure or
 * trailing text makes the result Invalid with no members.
 */
#include "ticket/ticket_json.h"

#include <QStringBuilder>

namespace {

bool NeedsEscape(char16_t c)
{
    // Code units below 32 or above 127, the quote and the backslash are escaped; everything else
    // is copied as it stands.
    return c < 32 || c > 127 || c == u'"' || c == u'\\';
}

void AppendEscaped(QString& out, QStringView text)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    // run is the start of the stretch not yet copied, so characters that need no escape are
    // appended in whole stretches rather than one by one.
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!NeedsEscape(c))
            continue;
        out += text.mid(run, i - run);
        run = i + 1;
        if (c == u'"' || c == u'\\') {
            // The quote and the backslash take the short two-character escape.
            const char16_t escape[2] = {u'\\', c};
            out += QStringView(escape, 2);
        } else {
            const char16_t escape[6] = {u'\\', u'u', kHex[c >> 12], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15]};
            out += QStringView(escape, 6);
        }
    }
    // The tail after the last escaped unit, or the whole text when nothing needed escaping.
    out += text.mid(run);
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// A cursor over JSON text (RFC 8259). Containers nest through an explicit stack, so any depth
// costs memory in proportion to the text, never the call stack.
class TJsonScanner {
public:
    // Only a view is held, so the text must outlive the scanner and every slice it hands out.
    explicit TJsonScanner(QStringView text) : fText(text) {}

    bool AtEnd() const { return fPos >= fText.size(); }
    // Yields 0 at the end, which matches none of the characters the scanner dispatches on.
    char16_t Peek() const { return AtEnd() ? 0 : fText[fPos].unicode(); }
    bool Take(char16_t c)
    {
        if (AtEnd() || fText[fPos] != c)
            return false;
        ++fPos;
        return true;
    }

    // Only the four JSON whitespace characters are skipped.
    void SkipSpace()
    {
        while (!AtEnd()) {
            const char16_t c = fText[fPos].unicode();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                return;
            ++fPos;
        }
    }

    // A string's content: a slice of the text when it holds no escapes, else `buffer`.
    bool ReadString(QStringView& content, QString& buffer)
    {
        if (!Take(u'"'))
            return false;
        const qsizetype start = fPos;
        // Fast path: if the closing quote comes before any backslash, the content is a slice of
        // the text and nothing is copied.
        for (; fPos < fText.size(); ++fPos) {
            const char16_t c = fText[fPos].unicode();
            if (c == u'"') {
                content = fText.mid(start, fPos - start);
                ++fPos;
                return true;
            }
            if (c == u'\\')
                break;
            // A raw control character is not allowed inside a JSON string.
            if (c < 32)
                return false;
        }
        // Slow path, entered with fPos still on the first backslash: the clean prefix is copied
        // and the rest is decoded unit by unit. If the first loop ran off the end instead, this
        // loop never runs and the result is false.
        buffer = fText.mid(start, fPos - start).toString();
        while (fPos < fText.size()) {
            char16_t c = fText[fPos++].unicode();
            if (c == u'"') {
                // content now points into buffer, so the caller must keep buffer alive and
                // unchanged while it uses content.
                content = buffer;
                return true;
            }
            if (c < 32)
                return false;
            if (c == u'\\') {
                if (AtEnd())
                    return false;
                switch (fText[fPos++].unicode()) {
                case u'"': c = u'"'; break;
                case u'\\': c = u'\\'; break;
                case u'/': c = u'/'; break;
                case u'b': c = 8; break;
                case u'f': c = 12; break;
                case u'n': c = 10; break;
                case u'r': c = 13; break;
                case u't': c = 9; break;
                case u'u': {
                    if (fText.size() - fPos < 4)
                        return false;
                    int code = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int h = HexValue(fText[fPos++].unicode());
                        if (h < 0)
                            return false;
                        code = code * 16 + h;
                    }
                    c = char16_t(code);
                    break;
                }
                // Any other escape letter makes the string invalid.
                default:
                    return false;
                }
            }
            buffer += QChar(c);
        }
        return false;
    }

    bool SkipString()
    {
        QStringView content;
        QString buffer;
        return ReadString(content, buffer);
    }

    // Follows the JSON number grammar: an optional minus, then 0 or a digit run, an optional
    // fraction and an optional exponent. "-0.5e+3" passes. "01" stops after the 0 and leaves "1",
    // on which the caller then fails.
    bool ReadNumber(QStringView& token)
    {
        const qsizetype start = fPos;
        Take(u'-');
        if (!Take(u'0')) {
            if (!SkipDigits())
                return false;
        }
        if (Take(u'.') && !SkipDigits())
            return false;
        if (Peek() == u'e' || Peek() == u'E') {
            ++fPos;
            if (!Take(u'+'))
                Take(u'-');
            if (!SkipDigits())
                return false;
        }
        token = fText.mid(start, fPos - start);
        return true;
    }

    // Only the prefix is compared: "truex" reads "true" and leaves "x" for the caller to reject.
    bool ReadWord(QStringView word)
    {
        if (!fText.mid(fPos).startsWith(word))
            return false;
        fPos += word.size();
        return true;
    }

    // Any other first character goes to ReadNumber, which fails unless a number starts there.
    bool SkipScalar()
    {
        QStringView token;
        switch (Peek()) {
        case u'"':
            return SkipString();
        case u't':
            return ReadWord(u"true");
        case u'f':
            return ReadWord(u"false");
        case u'n':
            return ReadWord(u"null");
        default:
            return ReadNumber(token);
        }
    }

    // Any value, containers included.
    bool SkipValue()
    {
        // One entry per open container, its opening bracket. It tells which closer is due and
        // whether a key must follow a comma.
        std::vector<char16_t> open;
        for (;;) {
            SkipSpace();
            const char16_t c = Peek();
            if (!AtEnd() && (c == u'{' || c == u'[')) {
                ++fPos;
                SkipSpace();
                if (Take(c == u'{' ? u'}' : u']')) {
                    // empty: a complete value
                } else {
                    open.push_back(c);
                    // In an object, the first key and its colon are consumed before the loop reads
                    // that member's value.
                    if (c == u'{' && !SkipKey())
                        return false;
                    continue;
                }
            } else if (!SkipScalar()) {
                return false;
            }
            // After a complete value: the next member or element, or closing brackets.
            for (;;) {
                // Trace of [1,[2]]: after 1, the comma breaks back to read [2. After 2, the first
                // ] pops, the second ] pops, and the empty stack ends the value.
                if (open.empty())
                    return true;
                SkipSpace();
                if (Take(u',')) {
                    if (open.back() == u'{' && !SkipKey())
                        return false;
                    // The next value is read by the outer loop, so "[1,]" fails there: ] goes to
                    // SkipScalar as if it were a number.
                    break;
                }
                if (!Take(open.back() == u'{' ? u'}' : u']'))
                    return false;
                open.pop_back();
            }
        }
    }

private:
    // At least one digit is required.
    bool SkipDigits()
    {
        const qsizetype start = fPos;
        while (!AtEnd() && IsDigit(Peek()))
            ++fPos;
        return fPos > start;
    }

    // A member's key and its colon, with whitespace allowed around both.
    bool SkipKey()
    {
        SkipSpace();
        if (!SkipString())
            return false;
        SkipSpace();
        return Take(u':');
    }

    QStringView fText;
    qsizetype fPos = 0;
};

// A member's value and its text (see the header).
bool ReadMemberValue(TJsonScanner& scanner, QString& text)
{
    // view may point into buffer, so each case copies the text out before buffer goes away.
    QStringView view;
    QString buffer;
    switch (scanner.Peek()) {
    case u'"':
        if (!scanner.ReadString(view, buffer))
            return false;
        text = view.toString();
        return true;
    case u'{':
    case u'[':
        // Containers and null give empty text; for containers, SkipValue still checks the whole
        // nested value.
        text.clear();
        return scanner.SkipValue();
    case u't':
        text = QStringLiteral("true");
        return scanner.ReadWord(u"true");
    case u'f':
        text = QStringLiteral("false");
        return scanner.ReadWord(u"false");
    case u'n':
        text.clear();
        return scanner.ReadWord(u"null");
    default:
        if (!scanner.ReadNumber(view))
            return false;
        text = view.toString();
        return true;
    }
}

// Called just after the opening brace; an empty object yields no members.
bool ReadObjectMembers(TJsonScanner& scanner, std::vector<TTicketJsonMember>& members)
{
    scanner.SkipSpace();
    if (scanner.Take(u'}'))
        return true;
    // key and keyBuffer are reused for each member. key is only used before the next ReadString
    // overwrites it.
    QStringView key;
    QString keyBuffer;
    QString text;
    for (;;) {
        scanner.SkipSpace();
        if (!scanner.ReadString(key, keyBuffer))
            return false;
        scanner.SkipSpace();
        if (!scanner.Take(u':'))
            return false;
        scanner.SkipSpace();
        if (!ReadMemberValue(scanner, text))
            return false;
        // Unknown keys are dropped, though their values were still checked. A known key written
        // twice gives two members, in document order.
        const int item = TicketItemFromJsonKey(key);
        if (item >= 0)
            members.push_back({TTicketItem(item), std::move(text)});
        scanner.SkipSpace();
        if (scanner.Take(u'}'))
            return true;
        if (!scanner.Take(u','))
            return false;
    }
}

} // namespace

QString WriteTicketJson(const TTicketValues& values)
{
    // Size estimate: 2 for the braces and, per member, key plus value plus 6 for four quotes, the
    // colon and a comma. Key "A" with value "1" counts 8. Escapes can make the text longer than
    // this; the string then grows past the reserve.
    qsizetype size = 2;
    for (int i = 0; i < kTicketItemCount; ++i)
        if (!values[i].isEmpty())
            size += ItemJsonKeys[i].size() + values[i].size() + 6;
    QString json;
    json.reserve(size);
    json += u'{';
    // first keeps the comma away from the front of the first member written.
    bool first = true;
    for (int i = 0; i < kTicketItemCount; ++i) {
        if (values[i].isEmpty())
            continue;
        if (!first)
            json += u',';
        first = false;
        json += u'"' % ItemJsonKeys[i] % u"\":\"";
        AppendEscaped(json, values[i]);
        json += u'"';
    }
    json += u'}';
    return json;
}

int TicketItemFromJsonKey(QStringView key)
{
    // A linear search by SameText; the first matching item wins.
    for (int i = 0; i < kTicketItemCount; ++i)
        if (SameText(key, ItemJsonKeys[i]))
            return i;
    return -1;
}

TTicketJsonKind ReadTicketJson(QStringView json, std::vector<TTicketJsonMember>& members)
{
    // Cleared up front so that every return, including an early failure, leaves only this call's
    // members.
    members.clear();
    TJsonScanner scanner(json);
    scanner.SkipSpace();
    bool valid;
    bool object = false;
    if (scanner.Take(u'{')) {
        object = true;
        valid = ReadObjectMembers(scanner, members);
    } else {
        // A top-level value that is not an object is only checked, and its content is discarded.
        valid = scanner.SkipValue();
    }
    // Only whitespace may follow the value, so "{} x" is Invalid. An empty text is Invalid too,
    // because ReadNumber finds nothing there.
    scanner.SkipSpace();
    if (!valid || !scanner.AtEnd()) {
        members.clear();
        return TTicketJsonKind::Invalid;
    }
    return object ? TTicketJsonKind::Object : TTicketJsonKind::NotObject;
}
