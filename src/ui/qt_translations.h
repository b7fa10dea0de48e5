#pragma once
// Qt's own texts (standard buttons, file dialogs, context menus of edits) in the program's
// language, from the translations Qt ships (Debian's qt6-translations-l10n). Follows every change
// of the translator's language.

#include <QObject>

class QTranslator;

class TQtTranslations : public QObject {
public:
    explicit TQtTranslations(QObject* parent = nullptr);
    ~TQtTranslations() override;

    // The locale name whose Qt texts are installed ("ru-RU"), empty for Qt's own English.
    const QString& Installed() const { return fInstalled; }
    // Installs the texts of the translator's current language now.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTranslator* fTranslator = nullptr;
    QString fInstalled;
};
