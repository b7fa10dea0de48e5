/*
 * Keeps one QTranslator holding Qt's shipped translations installed for the program's current
 * language. The constructor installs an application-wide event filter and calls Update once. Each
 * LanguageChange on the application calls Update again, which compares the wanted locale with
 * fInstalled and returns when they match.
 */
#include "ui/qt_translations.h"

#include "i18n/translate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TQtTranslations::TQtTranslations(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
    Update();
}

TQtTranslations::~TQtTranslations()
{
    if (fTranslator)
        QCoreApplication::removeTranslator(fTranslator);
}

void TQtTranslations::Update()
{
    // English wants no Qt translation, so the wanted name is empty and any installed translator is
    // only removed.
    const QString wanted = Translator().Language().compare(QLatin1String("English"), Qt::CaseInsensitive) == 0
        ? QString()
        : Translator().LocaleName();
    if (wanted == fInstalled)
        return;
    // Recorded before loading, so the LanguageChange that installing sends finds the same name and
    // returns early.
    fInstalled = wanted;
    if (fTranslator) {
        QCoreApplication::removeTranslator(fTranslator);
        delete fTranslator;
        fTranslator = nullptr;
    }
    if (wanted.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    // "qt" bundles qtbase and the other modules' files that exist.
    if (translator->load(QLocale(wanted), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        fTranslator = translator.release();
        QCoreApplication::installTranslator(fTranslator);
    }
}

bool TQtTranslations::eventFilter(QObject* watched, QEvent* event)
{
    // Installing a translator sends LanguageChange again; the second pass finds nothing to do.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        Update();
    return QObject::eventFilter(watched, event);
}
