#pragma once
// Display texts follow the default locale: a test sets the one it expects and puts the old one back.

#include <QLocale>

class TLocaleScope {
public:
    explicit TLocaleScope(const QLocale& locale) : fSaved(QLocale()) { QLocale::setDefault(locale); }
    ~TLocaleScope() { QLocale::setDefault(fSaved); }
    TLocaleScope(const TLocaleScope&) = delete;
    TLocaleScope& operator=(const TLocaleScope&) = delete;

    static QLocale English() { return QLocale(QLocale::English, QLocale::UnitedStates); }
    static QLocale Russian() { return QLocale(QLocale::Russian, QLocale::Russia); }

private:
    QLocale fSaved;
};
