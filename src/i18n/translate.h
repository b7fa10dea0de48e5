#pragma once
// The translator: picks the language sources of the current language, merges them into one set
// of sections and serves texts by section and key (`Translate`) and whole windows (`Localize`).
// One process-wide instance, reached through `Translator()`; main thread only.

#include "i18n/mem_ini_storage.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;
class QObject;
struct QMetaObject;

// The language of the default locale in English ("English" when the locale has none).
QString SystemLanguage();

// A language source's bytes as text: UTF-8 after a byte-order mark, else the ANSI code page.
QString DecodeLanguageSource(const QByteArray& bytes);

// `Convert`: \n \r \t (either letter case), \_ a space, \\ one backslash; any other backslash
// stays as it is.
QString ConvertEscapes(const QString& text);

class TDalorTranslator {
public:
    // An available source: its name and where it lives (a file path or a resource path).
    struct TSource {
        QString Name;
        QString Location;
    };
    using TFactory = std::unique_ptr<TDalorTranslator> (*)();

    virtual ~TDalorTranslator();

    const QString& Language() const { return fLanguage; }
    // Accepts only a language the locale database knows; stores its own spelling and reloads.
    void SetLanguage(const QString& Value);
    int LocaleId() const { return fLocaleId; }
    const QString& LocaleName() const { return fLocaleName; }
    int FileCount() const { return fFileCount; }
    const std::vector<TSource>& FileList();

    static bool IsValidLanguage(QString& Name, int& LocaleId, QString& LocaleName);
    // "English", then every language of an available source that the locale database knows.
    void Enumerate(QStringList& Languages);
    // True when a source of this language is available.
    bool HasSources(const QString& Language);

    // The value (or `Default`) with escapes applied and variables expanded; a bad variable
    // leaves the text unexpanded.
    QString Translate(const QString& Section, const QString& Ident, const QString& Default);
    // Expands "${name}" from the section "Variables"; raises EKoviError on a bad variable.
    QString ExpandVars(const QString& Text, const QString& Section, const QString& Ident,
                       bool& Changed) const;
    // Sets texts from the sections of the container's class and its ancestors up to `LastClass`
    // (QObject when null), the oldest first, so a derived class's section wins.
    void Localize(QObject* Container, const QMetaObject* LastClass = nullptr);
    // Lists the sources again and reloads.
    void Update();

    TDalorTranslateSections& Sections() { return fSections; }

    // The class of the process-wide instance; unset, the file translator.
    static void SetTranslatorClass(TFactory factory);
    template <class T>
    static void SetTranslatorClass()
    {
        SetTranslatorClass([]() -> std::unique_ptr<TDalorTranslator> { return std::make_unique<T>(); });
    }

protected:
    TDalorTranslator() = default;

    virtual std::unique_ptr<QIODevice> OpenSource(const TSource& Source) = 0;
    virtual void ListSources(std::vector<TSource>& List) = 0;
    virtual bool ParseSourceName(const QString& Name, QString& Language, QString& Module) const = 0;

    void Reload();

private:
    void LocalizeClass(QObject* Container, const QString& ClassName);

    TDalorTranslateSections fSections;
    QString fLanguage;
    int fLocaleId = 0;
    QString fLocaleName;
    std::vector<TSource> fFileList;
    bool fListed = false;
    int fFileCount = 0;
};

// "language.module.lng" files in a folder and its subfolders.
class TDalorFileTranslator : public TDalorTranslator {
public:
    TDalorFileTranslator();

    const QString& FilePath() const { return fFilePath; }
    // A different, existing folder: lists the sources again and reloads.
    void SetFilePath(const QString& Value);

protected:
    std::unique_ptr<QIODevice> OpenSource(const TSource& Source) override;
    void ListSources(std::vector<TSource>& List) override;
    bool ParseSourceName(const QString& Name, QString& Language, QString& Module) const override;

private:
    QString fFilePath;
};

// Sources in the Qt resource system named "LANGUAGE_MODULE_LNG".
class TDalorResourceTranslator : public TDalorTranslator {
public:
    // Once something is registered, only registered resources are sources.
    static void AddResource(const QString& ResPath);
    static void ClearResources();

protected:
    std::unique_ptr<QIODevice> OpenSource(const TSource& Source) override;
    void ListSources(std::vector<TSource>& List) override;
    bool ParseSourceName(const QString& Name, QString& Language, QString& Module) const override;
};

// The process-wide translator, created on first use in the system's language (English when no
// source exists for it).
TDalorTranslator& Translator();
// Destroys the process-wide translator; the next `Translator()` creates a new one.
void FreeTranslator();
