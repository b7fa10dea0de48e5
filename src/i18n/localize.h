#pragma once
// The message table: every message, question and short label built in code, by key, served from
// the section "Consts" of the current language with compiled-in English defaults. Also the plural
// groups "%[one;few;many]" of those messages.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TConsts {
public:
    static TConsts& Instance();

    const QString& Section() const { return fSection; }
    // The served text: the language's value or the compiled-in default (empty without one).
    QString GetValue(const QString& Name) const;
    // Replaces the compiled-in default.
    void SetValue(const QString& Name, const QString& Value);
    QString Default(const QString& Name) const;

    // Every key of the table, in the order of the English source.
    static const QStringList& Keys();

private:
    TConsts();

    QString fSection;
    QHash<QString, QString> fItems; // keys in lower case
};

// How all code reads messages.
QString GetConst(const QString& Name);

// Replaces the first plural group of `S` by the form for `N`; a text without a group comes back
// unchanged. Raises EKoviError for a group holding another "%[".
QString Pluralize(const QString& S, int N);
// The k-th number serves the k-th group.
QString PluralizeAll(const QString& S, const QList<int>& Numbers);
// A message with its plural groups resolved. A language text with a broken group falls back to
// the compiled-in default, then to the text as it is: a message is always shown.
QString GetPluralConst(const QString& Name, const QList<int>& Numbers);

// Fills the "%s" and "%d" places of a message in order with `Args` (numbers given as text):
// Format("%s [%d]", ...) of the message texts. Places without an argument stay as written.
QString FormatPlaces(const QString& Text, const QStringList& Args);
