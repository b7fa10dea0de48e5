/*
 * Builds a TXmlElement tree from XML bytes with a streaming reader and writes a tree back as XML.
 * Parsing keeps a stack of the open elements: a start tag adds a child to the top and pushes it,
 * character data is appended to the top, and an end tag pops. Writing walks the tree depth first,
 * emitting each element's text before its children and filtering the text so the output stays
 * well-formed.
 */
#include "settings/xml_element.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

TXmlElement::TXmlElement(QString name) : fName(std::move(name)) {}

void TXmlElement::SetText(const QString& text)
{
    fText = text;
}

void TXmlElement::AppendText(QStringView text)
{
    if (text.isEmpty())
        return;
    // Character data split by child elements is joined: <A>x<B/>y</A> leaves "xy" as A's text,
    // blanks between tags included.
    fText += text;
}

const TXmlElement* TXmlElement::Child(const QString& name) const
{
    for (const auto& child : fChildren)
        if (child->Name() == name)
            return child.get();
    return nullptr;
}

bool TXmlElement::HasChildNodes() const
{
    return !fChildren.empty() || !fText.trimmed().isEmpty();
}

TXmlElement& TXmlElement::AddChild(const QString& name)
{
    fChildren.push_back(std::make_unique<TXmlElement>(name));
    return *fChildren.back();
}

TXmlElement& TXmlElement::AddTextChild(const QString& name, const QString& text)
{
    TXmlElement& child = AddChild(name);
    child.SetText(text);
    return child;
}

std::unique_ptr<TXmlElement> ParseXmlDocument(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return std::unique_ptr<TXmlElement>();
    };
    if (bytes.size() > kMaxXmlDocumentSize)
        return fail(QStringLiteral("the file is larger than %1 bytes").arg(kMaxXmlDocumentSize));

    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false); // names are compared as written, prefix included
    std::unique_ptr<TXmlElement> root;
    // Pointers into the tree stay valid while children are added, because the vector holds
    // unique_ptrs and moving them leaves the elements where they are.
    std::vector<TXmlElement*> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Checked before the push, so at most 64 elements are open at once: the root counts as
            // one, and a start tag at the 65th level fails.
            if (open.size() >= size_t(kMaxXmlDepth))
                return fail(QStringLiteral("elements nested deeper than %1 levels").arg(kMaxXmlDepth));
            const QString name = reader.qualifiedName().toString();
            if (open.empty()) {
                root = std::make_unique<TXmlElement>(name);
                open.push_back(root.get());
            } else {
                open.push_back(&open.back()->AddChild(name));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // Text outside the root element has no open element to go to and is dropped.
            if (!open.empty())
                open.back()->AppendText(reader.text());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(QStringLiteral("line %1, column %2: %3")
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber())
                        .arg(reader.errorString()));
    if (!root)
        return fail(QStringLiteral("no root element"));
    return root;
}

namespace {

bool IsXmlChar(char16_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
}

void WriteText(QXmlStreamWriter& writer, const QString& text)
{
    QString run;
    run.reserve(text.size());
    const auto flush = [&] {
        if (!run.isEmpty())
            writer.writeCharacters(run);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid surrogate pair is copied whole; IsXmlChar rejects every surrogate unit, so a
        // lone one is dropped. Example: "a\r\x01b" is written as a, the reference &#13;, then b.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            run += c;
            run += text.at(++i);
        } else if (c == u'\r') {
            // The pending run goes out first so the reference keeps its place among the
            // characters.
            flush();
            writer.writeEntityReference(QStringLiteral("#13"));
        } else if (IsXmlChar(c.unicode())) {
            run += c;
        }
    }
    flush();
}

void WriteElement(QXmlStreamWriter& writer, const TXmlElement& element)
{
    writer.writeStartElement(element.Name());
    if (element.HasText())
        WriteText(writer, element.Text());
    for (const auto& child : element.Children())
        WriteElement(writer, *child);
    writer.writeEndElement();
}

} // namespace

QByteArray WriteXmlDocument(const TXmlElement& root)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    WriteElement(writer, root);
    writer.writeEndDocument();
    return bytes;
}
