#pragma once
// One event, one line: a word naming the event, then fields as name=value, with values that
// hold blanks, quotes or line breaks quoted and escaped, so scripts can split lines safely.

#include <QString>
#include <QStringList>

class TEventLine {
public:
    explicit TEventLine(const QString& event) : fText(event) {}
    TEventLine& Add(const QString& name, const QString& value);
    TEventLine& Add(const QString& name, qint64 value) { return Add(name, QString::number(value)); }
    // Y or N, as the stored form writes flags.
    TEventLine& AddFlag(const QString& name, bool value)
    {
        return Add(name, value ? QStringLiteral("Y") : QStringLiteral("N"));
    }
    TEventLine& AddWord(const QString& word);
    const QString& Text() const { return fText; }
    void Print() const; // to standard output, flushed

    static QString Quote(const QString& value);

private:
    QString fText;
};
