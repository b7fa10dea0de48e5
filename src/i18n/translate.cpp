/*
 * Finds language sources, merges those of the current language into one set of sections, and
 * serves texts from them with escapes applied and "${name}" variables expanded from the
 * "Variables" section. A subclass lists sources (files in a folder tree, or Qt resources) and
 * opens them; FileList caches that list until Update clears it. Reload feeds each source whose
 * parsed language matches to fSections.SetStrings, in list order. SetLanguage accepts only QLocale
 * language names and reloads, and the process-wide instance then sends LanguageChange so open
 * windows localise again. Localize walks an object's class chain, oldest first, and pushes each
 * class section's keys into the object through TComponentTexts.
 */
#include "i18n/translate.h"

#include "diag/error.h"
#include "i18n/component_texts.h"
#include "protocol/ansi.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>

#include <algorithm>

namespace {

const QString kEnglish = QStringLiteral("English");
const QString kVariables = QStringLiteral("Variables");
const QString kUndefined = QStringLiteral("$undef$");

// Owner of the process-wide translator, shared by Translator() and FreeTranslator(); as a
// function-local static it exists before its first use.
std::unique_ptr<TDalorTranslator>& Instance()
{
    static std::unique_ptr<TDalorTranslator> instance;
    return instance;
}

// Factory stored by SetTranslatorClass; while it is null, Translator() builds a
// TDalorFileTranslator.
TDalorTranslator::TFactory& TranslatorClass()
{
    static TDalorTranslator::TFactory factory = nullptr;
    return factory;
}

// Resource paths from AddResource; while the list is non-empty, TDalorResourceTranslator lists
// only these instead of searching ":/".
QStringList& RegisteredResources()
{
    static QStringList resources;
    return resources;
}

// `FormatVar`: a name starting with a lower-case letter takes the value as it is, a name in
// capitals makes it upper case, any other name capitalises its first letter.
QString FormatVar(const QString& name, const QString& value)
{
    // The name is never empty here because ExpandVars rejects an empty name first. Example with
    // the value "john": name "user" gives "john", "USER" gives "JOHN", "User" gives "John".
    const QChar first = name.at(0);
    // An empty value returns here, so value.at(0) below never reads an empty string.
    if ((first >= u'a' && first <= u'z') || value.isEmpty())
        return value;
    if (name == name.toUpper())
        return value.toUpper();
    return value.at(0).toUpper() + value.mid(1);
}

bool EqualsIgnoringCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Splits "LANGUAGE<sep>MODULE<sep>..." at the first two separators.
bool SplitSourceName(const QString& name, QChar separator, QString& language, QString& module)
{
    // Example: "Russian.main.lng" with '.' gives first 7 and second 12, so language "Russian" and
    // module mid(8, 4) "main". A leading separator (first 0) or a single separator rejects the
    // name.
    const qsizetype first = name.indexOf(separator);
    const qsizetype second = first < 0 ? -1 : name.indexOf(separator, first + 1);
    if (first <= 0 || second < 0)
        return false;
    language = name.left(first);
    module = name.mid(first + 1, second - first - 1);
    return true;
}

void CollectFiles(const QString& folder, std::vector<TDalorTranslator::TSource>& list)
{
    const QDir dir(folder);
    // Only readable files matching "*.*.lng", sorted by name, so the load order within a folder is
    // fixed.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.*.lng")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files)
        list.push_back({file.fileName(), file.absoluteFilePath()});
    // Linked folders are skipped: a link back up would never end.
    const QFileInfoList subfolders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    // Subfolders come after the folder's own files and are walked depth first, so a folder's
    // sources precede those of its subfolders in the list.
    for (const QFileInfo& subfolder : subfolders)
        CollectFiles(subfolder.absoluteFilePath(), list);
}

} // namespace

QString SystemLanguage()
{
    const QLocale::Language language = QLocale().language();
    // The C locale and AnyLanguage have no language name of their own, so they map to English.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return kEnglish;
    return QLocale::languageToString(language);
}

QString DecodeLanguageSource(const QByteArray& bytes)
{
    // The three-byte UTF-8 byte-order mark is dropped and the rest decoded as UTF-8; without it
    // the bytes go through ansi::ToUnicode.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return ansi::ToUnicode(bytes);
}

QString ConvertEscapes(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash that ends the text is copied as it is, so text.at(i + 1) is never read past
        // the end.
        if (c != u'\\' || i + 1 == text.size()) {
            result += c;
            continue;
        }
        switch (text.at(i + 1).unicode()) {
        case u'n': case u'N': result += u'\n'; break;
        case u'r': case u'R': result += u'\r'; break;
        case u't': case u'T': result += u'\t'; break;
        // Example: "a\_b" becomes "a b".
        case u'_': result += u' '; break;
        case u'\\': result += u'\\'; break;
        // continue skips the ++i below, so the backslash is copied and the following character is
        // handled by the loop in its own right: "\x" stays "\x".
        default: result += c; continue; // the next character is read as it is
        }
        // Steps over the escape letter just consumed.
        ++i;
    }
    return result;
}

// ---- TDalorTranslator

TDalorTranslator::~TDalorTranslator() = default;

void TDalorTranslator::SetTranslatorClass(TFactory factory)
{
    TranslatorClass() = factory;
}

const std::vector<TDalorTranslator::TSource>& TDalorTranslator::FileList()
{
    // The list is built once and kept until Update clears fListed; Reload, HasSources and
    // Enumerate all read this cached list.
    if (!fListed) {
        fFileList.clear();
        ListSources(fFileList);
        fListed = true;
    }
    return fFileList;
}

bool TDalorTranslator::IsValidLanguage(QString& Name, int& LocaleId, QString& LocaleName)
{
    // Walks every QLocale language after C, comparing English names case-insensitively; the first
    // match wins. Example: "russian" becomes "Russian", with the enum value as LocaleId and a name
    // such as "ru-RU".
    for (int value = QLocale::C + 1; value <= QLocale::LastLanguage; ++value) {
        const auto language = QLocale::Language(value);
        const QString english = QLocale::languageToString(language);
        if (!EqualsIgnoringCase(english, Name))
            continue;
        Name = english;
        LocaleId = value;
        // QLocale names use an underscore, as in "ru_RU"; it becomes a hyphen.
        LocaleName = QLocale(language).name().replace(u'_', u'-');
        return true;
    }
    return false;
}

void TDalorTranslator::SetLanguage(const QString& Value)
{
    QString name = Value.trimmed();
    int localeId = 0;
    QString localeName;
    // An unknown name, or the language already set, changes nothing, so no reload and no
    // LanguageChange event follow.
    if (!IsValidLanguage(name, localeId, localeName) || name == fLanguage)
        return;
    fLanguage = name;
    fLocaleId = localeId;
    fLocaleName = localeName;
    Reload();
}

bool TDalorTranslator::HasSources(const QString& Language)
{
    QString language, module;
    for (const TSource& source : FileList()) {
        // Names that do not parse are skipped; the first source of the language ends the search.
        if (ParseSourceName(source.Name, language, module) && EqualsIgnoringCase(language, Language))
            return true;
    }
    return false;
}

void TDalorTranslator::Enumerate(QStringList& Languages)
{
    // English comes first whether or not a source exists for it. Other languages are added once
    // each, in list order, spelled the way IsValidLanguage returns them.
    Languages = QStringList{kEnglish};
    QString language, module;
    int localeId;
    QString localeName;
    for (const TSource& source : FileList()) {
        if (ParseSourceName(source.Name, language, module)
            && IsValidLanguage(language, localeId, localeName)
            && !Languages.contains(language, Qt::CaseInsensitive))
            Languages.append(language);
    }
}

void TDalorTranslator::Update()
{
    // Clearing fListed makes FileList list the sources again before Reload reads them.
    fListed = false;
    Reload();
}

void TDalorTranslator::Reload()
{
    // Until a SetLanguage call has succeeded, nothing is loaded.
    if (fLanguage.isEmpty())
        return;
    // Sections are rebuilt from empty; fFileCount counts only the sources that opened.
    fSections.Clear();
    fFileCount = 0;
    QString language, module;
    for (const TSource& source : FileList()) {
        if (!ParseSourceName(source.Name, language, module) || !EqualsIgnoringCase(language, fLanguage))
            continue;
        const std::unique_ptr<QIODevice> stream = OpenSource(source);
        // A source that cannot be opened is skipped without an error.
        if (!stream)
            continue;
        // The whole source is decoded, split into lines and handed to the section store.
        fSections.SetStrings(SplitTextLines(DecodeLanguageSource(stream->readAll())));
        ++fFileCount;
    }
    // Open windows localise themselves again on this event (QApplication hands it to them).
    if (Instance().get() == this && QCoreApplication::instance()) {
        QEvent event(QEvent::LanguageChange);
        // sendEvent delivers synchronously, so windows have relocalised by the time Reload
        // returns.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    }
}

QString TDalorTranslator::ExpandVars(const QString& Text, const QString& Section, const QString& Ident,
                                     bool& Changed) const
{
    Changed = false;
    // Appends section and key to the message, as in "...\r\n(Main\Caption)", and throws, which
    // ends the whole expansion.
    auto fail = [&](const QString& message) {
        throw EKoviError(message % QStringLiteral("\r\n(%1\\%2)").arg(Section, Ident));
    };
    QString result;
    result.reserve(Text.size());
    qsizetype i = 0;
    while (i < Text.size()) {
        // Everything except the pair "${" is copied, including a "$" that ends the text.
        if (Text.at(i) != u'$' || i + 1 == Text.size() || Text.at(i + 1) != u'{') {
            result += Text.at(i++);
            continue;
        }
        // The first "}" after the opening closes the name, and the name is trimmed of spaces.
        const qsizetype close = Text.indexOf(u'}', i + 2);
        if (close < 0)
            fail(QStringLiteral("Wrong variable name syntax in translation: \"") % Text.mid(i) % u'"');
        const QString name = Text.mid(i + 2, close - i - 2).trimmed();
        if (name.isEmpty())
            fail(QStringLiteral("Empty variable name in translation: \"") % Text.mid(i, close - i + 1) % u'"');
        // The marker default tells a missing variable apart from one whose value is empty.
        const QString raw = fSections.ReadString(kVariables, name, kUndefined);
        if (raw == kUndefined)
            fail(QStringLiteral("Unknown variable in translation: \"") % name % u'"');
        const QString value = FormatVar(name, raw);
        i = close + 1;
        // An empty value takes one of the spaces around it, so no double space is left.
        if (value.isEmpty()) {
            // Example: "Hello ${x} world" with x empty gives "Hello world", because the space
            // before the variable is removed.
            if (result.endsWith(u' '))
                result.chop(1);
            else if (i < Text.size() && Text.at(i) == u' ')
                ++i;
        }
        result += value;
        // Set even when the inserted value is empty.
        Changed = true;
    }
    return result;
}

QString TDalorTranslator::Translate(const QString& Section, const QString& Ident, const QString& Default)
{
    // Escapes are converted before expansion, so inserted variable values are not
    // escape-converted.
    const QString text = ConvertEscapes(fSections.ReadString(Section, Ident, Default));
    try {
        bool changed;
        return ExpandVars(text, Section, Ident, changed);
    } catch (const EKoviError&) {
        // On a bad variable the escape-converted text comes back with every "${...}" unexpanded,
        // good ones included.
        return text;
    }
}

void TDalorTranslator::Localize(QObject* Container, const QMetaObject* LastClass)
{
    if (!Container)
        return;
    QStringList classes;
    // Walks from the object's class upward; prepending puts the oldest class first, so derived
    // sections are applied later and overwrite the same keys. When LastClass is null or not in the
    // chain, the walk goes up to QObject.
    for (const QMetaObject* meta = Container->metaObject(); meta; meta = meta->superClass()) {
        classes.prepend(QLatin1String(meta->className()));
        if (meta == LastClass)
            break;
    }
    for (const QString& className : std::as_const(classes))
        LocalizeClass(Container, className);
}

void TDalorTranslator::LocalizeClass(QObject* Container, const QString& ClassName)
{
    TDalorTranslateSection* section;
    // A class without its own section contributes nothing.
    if (!fSections.FindSection(ClassName, section))
        return;
    // A copy: a property setter may reach the translator again.
    std::vector<std::pair<QString, QString>> keys;
    keys.reserve(size_t(section->Count()));
    for (int i = 0; i < section->Count(); ++i)
        keys.emplace_back(section->GetName(i), section->GetValue(i));
    for (const auto& [key, raw] : keys) {
        const QString text = ConvertEscapes(raw);
        QString value = text;
        try {
            bool changed;
            // A bad variable leaves the escape-converted text in value; the exception is caught
            // here so the remaining keys are still set.
            value = ExpandVars(text, ClassName, key, changed);
        } catch (const EKoviError&) {
        }
        try {
            TComponentTexts::SetText(Container, key, value);
        } catch (const std::exception&) {
            // A component that refuses a text keeps its own.
        }
    }
}

// ---- TDalorFileTranslator

TDalorFileTranslator::TDalorFileTranslator()
    : fFilePath(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath())
{
}

void TDalorFileTranslator::SetFilePath(const QString& Value)
{
    const QFileInfo folder(Value);
    // A path that is not a folder, or that is the current folder, is ignored without a rescan; the
    // QDir comparison compares the folders, not the strings.
    if (!folder.isDir() || QDir(folder.absoluteFilePath()) == QDir(fFilePath))
        return;
    fFilePath = folder.absoluteFilePath();
    // Update lists the new folder's sources and reloads them.
    Update();
}

std::unique_ptr<QIODevice> TDalorFileTranslator::OpenSource(const TSource& Source)
{
    auto file = std::make_unique<QFile>(Source.Location);
    // A null result makes Reload skip this source.
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

void TDalorFileTranslator::ListSources(std::vector<TSource>& List)
{
    CollectFiles(fFilePath, List);
}

bool TDalorFileTranslator::ParseSourceName(const QString& Name, QString& Language, QString& Module) const
{
    return SplitSourceName(QFileInfo(Name).fileName(), u'.', Language, Module);
}

// ---- TDalorResourceTranslator

void TDalorResourceTranslator::AddResource(const QString& ResPath)
{
    // A path that is already registered is not added twice; the comparison is case-sensitive.
    if (!RegisteredResources().contains(ResPath))
        RegisteredResources().append(ResPath);
}

void TDalorResourceTranslator::ClearResources()
{
    RegisteredResources().clear();
}

std::unique_ptr<QIODevice> TDalorResourceTranslator::OpenSource(const TSource& Source)
{
    auto resource = std::make_unique<QFile>(Source.Location);
    if (!resource->open(QIODevice::ReadOnly))
        return nullptr;
    return resource;
}

void TDalorResourceTranslator::ListSources(std::vector<TSource>& List)
{
    // Registered paths are used as given, in registration order; only when none are registered is
    // the resource tree searched.
    if (!RegisteredResources().isEmpty()) {
        for (const QString& path : std::as_const(RegisteredResources()))
            List.push_back({QFileInfo(path).fileName(), path});
        return;
    }
    std::vector<TSource> found;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        // Only names ending in "_lng", in any letter case, are kept.
        if (name.endsWith(QLatin1String("_lng"), Qt::CaseInsensitive))
            found.push_back({name, path});
    }
    // Sorted by name and then by path, so the load order does not depend on the iterator's order.
    std::sort(found.begin(), found.end(), [](const TSource& a, const TSource& b) {
        return std::make_pair(a.Name, a.Location) < std::make_pair(b.Name, b.Location);
    });
    List.insert(List.end(), found.begin(), found.end());
}

bool TDalorResourceTranslator::ParseSourceName(const QString& Name, QString& Language, QString& Module) const
{
    const QString name = QFileInfo(Name).fileName();
    // Example: "RUSSIAN_MAIN_LNG" gives language "RUSSIAN" and module "MAIN"; IsValidLanguage
    // later matches the language without regard to case.
    return name.endsWith(QLatin1String("_lng"), Qt::CaseInsensitive)
        && SplitSourceName(name, u'_', Language, Module);
}

// ---- the process-wide instance

TDalorTranslator& Translator()
{
    std::unique_ptr<TDalorTranslator>& instance = Instance();
    if (!instance) {
        TDalorTranslator::TFactory factory = TranslatorClass();
        // The object is stored before SetLanguage runs, so the first load already counts as the
        // process-wide instance in Reload.
        instance = factory ? factory() : std::make_unique<TDalorFileTranslator>();
        QString language = SystemLanguage();
        // English is chosen when no source exists for the system language; loading it still reads
        // whatever English sources there are.
        if (!instance->HasSources(language))
            language = kEnglish;
        instance->SetLanguage(language);
    }
    return *instance;
}

void FreeTranslator()
{
    // References returned by earlier Translator() calls refer to the destroyed object afterwards.
    Instance().reset();
}
