#pragma once
// A small element tree for the settings file: element names, their character data and their
// child elements, nothing else (no attributes, comments or processing instructions survive).
// Reading is bounded (size, depth) and never throws; writing produces indented UTF-8 XML 1.0
// that reads back to the same tree, whatever characters the texts hold.

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TXmlElement {
public:
    explicit TXmlElement(QString name);

    const QString& Name() const { return fName; }

    // The character data directly inside the element, all of it (blanks and line ends kept).
    const QString& Text() const { return fText; }
    // False for an element with no character data at all: <A/>, <A></A> or <A><B/></A>.
    bool HasText() const { return !fText.isEmpty(); }
    void SetText(const QString& text);
    void AppendText(QStringView text);

    const std::vector<std::unique_ptr<TXmlElement>>& Children() const { return fChildren; }
    // The first child element of that name (compared exactly), null when there is none.
    const TXmlElement* Child(const QString& name) const;
    // Child elements, or character data other than blanks: what a document model counts as
    // child nodes once the blanks of indentation are dropped.
    bool HasChildNodes() const;

    TXmlElement& AddChild(const QString& name);
    TXmlElement& AddTextChild(const QString& name, const QString& text);

private:
    QString fName;
    QString fText;
    std::vector<std::unique_ptr<TXmlElement>> fChildren;
};

// Files larger than this are not settings files of ours; deeper nesting likewise. Both bound the
// work and the stack that a damaged or hostile file can cost.
constexpr qsizetype kMaxXmlDocumentSize = 16 * 1024 * 1024;
constexpr int kMaxXmlDepth = 64;

// The root element of the document; null with the reason in `error` when the bytes are not
// well-formed XML or exceed the bounds above.
std::unique_ptr<TXmlElement> ParseXmlDocument(const QByteArray& bytes, QString* error);

// UTF-8, version 1.0, indented by four blanks. Characters XML 1.0 cannot carry (most control
// characters, unpaired surrogates, U+FFFE, U+FFFF) are left out; a carriage return is written
// as a character reference so that it survives line-end normalisation.
QByteArray WriteXmlDocument(const TXmlElement& root);
