#pragma once
// Value elements of the settings file: one child element per value, the value as its text.
// A missing child, or one without text, gives the caller's default; text that does not convert
// to the value's type raises EKoviChatSettingsError, or, while a TValueErrors collects on this
// thread, gives the default too and is listed there.

#include "settings/xml_element.h"

#include <QString>
#include <QStringList>

// While one lives, values that do not convert are collected instead of raised, so one bad value
// costs only itself and the rest of the file is kept.
class TValueErrors {
public:
    TValueErrors();
    ~TValueErrors();
    TValueErrors(const TValueErrors&) = delete;
    TValueErrors& operator=(const TValueErrors&) = delete;

    const QStringList& Errors() const { return fErrors; }

private:
    friend void ReportValueError(const QString& text);
    TValueErrors* fOuter;
    QStringList fErrors;
};

// Raises EKoviChatSettingsError with `text`, or lists it when a TValueErrors collects; the caller
// then keeps its default.
void ReportValueError(const QString& text);

QString ReadChildValue(const TXmlElement& node, const QString& name, const QString& defaultValue);
// "true"/"false" in any letter case, or an integer (0 is false).
bool ReadChildValue(const TXmlElement& node, const QString& name, bool defaultValue);
// Decimal, blanks around ignored; a value outside the type's range is a conversion error.
qint32 ReadChildValue(const TXmlElement& node, const QString& name, qint32 defaultValue);
quint32 ReadChildValue(const TXmlElement& node, const QString& name, quint32 defaultValue);

void WriteChildValue(TXmlElement& node, const QString& name, const QString& value);
void WriteChildValue(TXmlElement& node, const QString& name, bool value);
void WriteChildValue(TXmlElement& node, const QString& name, qint32 value);
void WriteChildValue(TXmlElement& node, const QString& name, quint32 value);
