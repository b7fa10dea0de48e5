#pragma once
// Value elements of the settings file: one child element per value, the value as its text.
// A missing child, or one without text, gives the caller's default; text that does not convert
// to the value's type raises EKoviChatSettingsError, which makes the whole file unreadable.

#include "settings/xml_element.h"

#include <QString>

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
