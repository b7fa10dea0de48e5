/*
 * Exercises the translator: escape conversion and ${name} expansion from a [Variables] section. It
 * also covers checks of language names against the locale database, and the file translator that
 * merges every matching source in a folder. Last come the resource translator and the process-wide
 * instance. Fixtures write sources into a temporary folder and then point a translator at it, path
 * first and language second. Tests of the shared instance derive from TProcessTranslatorTest, so
 * each starts with no process-wide translator and an English default locale.
 */
#include "source_folder.h"

#include "diag/error.h"
#include "i18n/translate.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// One conversion: the input text and the exact string it must become. Name also names the
// generated test.
struct TTextCase {
    const char* Name;
    const char* Text;
    const char* Expected;
};

void PrintTo(const TTextCase& c, std::ostream* os)
{
    *os << c.Name;
}

std::string CaseName(const ::testing::TestParamInfo<TTextCase>& info)
{
    return info.param.Name;
}

// ---- escapes

class Escapes : public ::testing::TestWithParam<TTextCase> {};

TEST_P(Escapes, AreReplacedWhenServed)
{
    EXPECT_EQ(ConvertEscapes(QString::fromUtf8(GetParam().Text)), QString::fromUtf8(GetParam().Expected));
}

// EscapedBackslashBeforeN shows the order of work: the doubled backslash is used up first, so the
// n after it stays a plain letter.
INSTANTIATE_TEST_SUITE_P(Cases, Escapes, ::testing::Values(
    TTextCase{"SpacesAroundText", R"(\_TEST\_)", " TEST "},
    TTextCase{"TwoBackslashesAreOne", R"(a\\b)", R"(a\b)"},
    TTextCase{"EscapedBackslashBeforeN", R"(\\n)", R"(\n)"},
    TTextCase{"LineFeed", R"(a\nb\Nc)", "a\nb\nc"},
    TTextCase{"CarriageReturn", R"(a\rb\R)", "a\rb\r"},
    TTextCase{"Tab", R"(\t\T)", "\t\t"},
    TTextCase{"CrLfPair", R"(one\r\ntwo)", "one\r\ntwo"},
    TTextCase{"OtherCharacterStays", R"(C:\dir\x)", R"(C:\dir\x)"},
    TTextCase{"BackslashThenEscape", R"(\x\n)", "\\x\n"},
    TTextCase{"TrailingBackslashStays", R"(end\)", R"(end\)"},
    TTextCase{"LoneBackslash", R"(\)", R"(\)"},
    TTextCase{"Plain", "no escapes", "no escapes"}),
    CaseName);

// ---- variables

// A file translator over one English source holding the variables.
class TranslatorOverFolder : public ::testing::Test {
protected:
    // The file name starts with the language and ends in .lng. Here x is empty, loop names itself
    // and esc holds an escape, and each serves one case below.
    void SetUp() override
    {
        fFolder.Add(QStringLiteral("english.main.lng"),
                    QStringLiteral("[Variables]\nfirm=acme\nx=\nproduct=KOVI Dealing\nloop=${loop}\nesc=a\\_b\n"
                                   "[Consts]\nGreeting=Hello from ${firm}\\_\nBroken=Call ${nobody} now\n"));
        // The language is set after the path, so this SetLanguage loads the source written above.
        fTranslator.SetFilePath(fFolder.Path());
        fTranslator.SetLanguage(QStringLiteral("English"));
    }

    // Declared before the translator, so the folder is destroyed after it and its files stay in
    // place for the translator's whole life.
    TSourceFolder fFolder;
    TDalorFileTranslator fTranslator;
};

// Adds parameters to the fixture, so every case expands against the same [Variables] source.
class Variables : public TranslatorOverFolder, public ::testing::WithParamInterface<TTextCase> {};

TEST_P(Variables, AreExpandedOrLeftAsTheyStand)
{
    // The section does not exist, so the case text is served as the default. It gets the same
    // variable and escape handling as a value read from a source.
    const QString served = fTranslator.Translate(QStringLiteral("Nowhere"), QStringLiteral("Key"),
                                                 QString::fromUtf8(GetParam().Text));
    EXPECT_EQ(served, QString::fromUtf8(GetParam().Expected));
}

// Letter case: ${Firm} gives Acme, ${FIRM} gives ACME and ${fIRM} gives acme. A lower first letter
// keeps the value, a name all in capitals upper-cases it, and any other capital first letter
// capitalises only the value's first letter. An empty value also removes one space beside it.
// Values are not scanned again, and their own escapes are kept. An unknown, unclosed or empty name
// leaves the whole text as it stands, including variables before it.
INSTANTIATE_TEST_SUITE_P(Cases, Variables, ::testing::Values(
    TTextCase{"LowerCaseNameKeepsValue", "${firm}", "acme"},
    TTextCase{"CapitalisedNameCapitalises", "${Firm}", "Acme"},
    TTextCase{"CapitalsNameUpperCases", "${FIRM}", "ACME"},
    TTextCase{"LowerFirstLetterRulesOverCapitals", "${fIRM}", "acme"},
    TTextCase{"CapitalInsideNameCapitalises", "${FiRM}", "Acme"},
    TTextCase{"NameIsTrimmed", "${ firm }", "acme"},
    TTextCase{"NameIgnoresCaseForLookup", "${Product} and ${PRODUCT}", "KOVI Dealing and KOVI DEALING"},
    TTextCase{"EmptyValueTakesSpaceBefore", "Call ${x} now", "Call now"},
    TTextCase{"EmptyValueAtStartTakesSpaceAfter", "${x} now", "now"},
    TTextCase{"EmptyValueAtEnd", "Call ${x}", "Call"},
    TTextCase{"EmptyValueWithCapitalName", "Call ${X} now", "Call now"},
    TTextCase{"DollarAloneIsText", "$firm costs $5", "$firm costs $5"},
    TTextCase{"DollarBeforeVariable", "$${firm}", "$acme"},
    TTextCase{"ValueIsNotScannedAgain", "${loop}", "${loop}"},
    TTextCase{"ValueKeepsItsEscapes", "${esc}", "a\\_b"},
    TTextCase{"SeveralVariables", "${Firm}, ${firm}!", "Acme, acme!"},
    TTextCase{"UnknownVariableLeavesText", "Call ${nobody} now", "Call ${nobody} now"},
    TTextCase{"UnknownLeavesEarlierVariablesToo", "${firm} ${nobody}", "${firm} ${nobody}"},
    TTextCase{"UnclosedVariableLeavesText", "Call ${firm", "Call ${firm"},
    TTextCase{"EmptyNameLeavesText", "Call ${ } now", "Call ${ } now"},
    TTextCase{"EscapesStillApplyWhenUnexpanded", "${nobody}\\_", "${nobody} "}),
    CaseName);

// An expansion that must throw, with the message expected before the section and key are appended.
struct TErrorCase {
    const char* Name;
    const char* Text;
    const char* Message;
};

void PrintTo(const TErrorCase& c, std::ostream* os)
{
    *os << c.Name;
}

class VariableErrors : public TranslatorOverFolder, public ::testing::WithParamInterface<TErrorCase> {};

// ExpandVars is called directly. Where Translate leaves such text unexpanded, this call throws
// EKoviError. The message must end with CRLF and then the section and key, joined by a backslash,
// in parentheses.
TEST_P(VariableErrors, NameTheVariableAndTheKey)
{
    bool changed = true;
    try {
        fTranslator.ExpandVars(QString::fromUtf8(GetParam().Text), QStringLiteral("Consts"), QStringLiteral("Key"),
                               changed);
        // Reached only if ExpandVars returns without throwing.
        FAIL() << "no error raised";
    } catch (const EKoviError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().Message) + QStringLiteral("\r\n(Consts\\Key)"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VariableErrors, ::testing::Values(
    TErrorCase{"Unknown", "a ${nobody} b", "Unknown variable in translation: \"nobody\""},
    TErrorCase{"Empty", "a ${  } b", "Empty variable name in translation: \"${  }\""},
    TErrorCase{"Unclosed", "a ${firm b", "Wrong variable name syntax in translation: \"${firm b\""},
    TErrorCase{"UnclosedAtEnd", "a ${", "Wrong variable name syntax in translation: \"${\""}),
    [](const ::testing::TestParamInfo<TErrorCase>& info) { return std::string(info.param.Name); });

// changed starts true, so the first call must clear it, and a lone dollar sign is not a variable.
// The second call expands ${x} to its empty value and still reports a change, although the result
// is empty.
TEST_F(TranslatorOverFolder, ExpandVarsTellsWhetherAnythingChanged)
{
    bool changed = true;
    EXPECT_EQ(fTranslator.ExpandVars(QStringLiteral("plain $"), {}, {}, changed), QStringLiteral("plain $"));
    EXPECT_FALSE(changed);
    EXPECT_EQ(fTranslator.ExpandVars(QStringLiteral("${x}"), {}, {}, changed), QString());
    EXPECT_TRUE(changed);
}

// Section and key are looked up ignoring case. A source value with an unknown variable comes back
// unexpanded. A missing key serves the default after expansion and escapes, which gives By Acme
// followed by a line feed.
TEST_F(TranslatorOverFolder, ServesSourceValuesAndDefaultsAlike)
{
    EXPECT_EQ(fTranslator.Translate(QStringLiteral("consts"), QStringLiteral("GREETING"), QStringLiteral("unused")),
              QStringLiteral("Hello from acme "));
    EXPECT_EQ(fTranslator.Translate(QStringLiteral("Consts"), QStringLiteral("Broken"), {}),
              QStringLiteral("Call ${nobody} now"));
    EXPECT_EQ(fTranslator.Translate(QStringLiteral("Consts"), QStringLiteral("Missing"), QStringLiteral("By ${Firm}\\n")),
              QStringLiteral("By Acme\n"));
}

// ---- languages

TEST(Languages, AreCheckedAgainstTheLocaleDatabase)
{
    // IsValidLanguage takes the name by reference and rewrites it to the database spelling. It
    // also fills in the locale id and a locale name with a region.
    QString name = QStringLiteral("english");
    int localeId = 0;
    QString localeName;
    ASSERT_TRUE(TDalorTranslator::IsValidLanguage(name, localeId, localeName));
    EXPECT_EQ(name, QStringLiteral("English"));
    EXPECT_EQ(localeId, int(QLocale::English));
    EXPECT_EQ(localeName, QStringLiteral("en-US"));

    name = QStringLiteral("RUSSIAN");
    ASSERT_TRUE(TDalorTranslator::IsValidLanguage(name, localeId, localeName));
    EXPECT_EQ(name, QStringLiteral("Russian"));
    EXPECT_EQ(localeName, QStringLiteral("ru-RU"));

    // Unknown names, the empty name, C, a bare language code and a name with a region must all be
    // rejected.
    for (const char* bad : {"Elvish", "", "C", "en", "English (UK)"}) {
        name = QString::fromUtf8(bad);
        EXPECT_FALSE(TDalorTranslator::IsValidLanguage(name, localeId, localeName)) << bad;
    }
}

TEST(Languages, SystemLanguageFollowsTheDefaultLocale)
{
    // The C locale is expected to map to English. The last line restores the default that the
    // other tests rely on, since QLocale::setDefault affects the whole process.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(SystemLanguage(), QStringLiteral("Russian"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(SystemLanguage(), QStringLiteral("English"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// ---- the file variant

class FileTranslator : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two English sources sit at different depths, and the Russian names differ in letter
        // case. elvish is unknown to the locale database. english.lng has one dot and the .txt
        // file has the wrong extension, so English should load exactly two files.
        fFolder.Add(QStringLiteral("english.main.lng"), QStringLiteral("[Consts]\nA=main\nB=main\n"));
        fFolder.Add(QStringLiteral("sub/deeper/english.extra.lng"), QStringLiteral("[consts]\nB=extra\nC=extra\n"));
        fFolder.Add(QStringLiteral("russian.main.lng"), QStringLiteral("[Consts]\nA=главный\n"));
        fFolder.Add(QStringLiteral("Russian.Second.LNG"), QStringLiteral("[Consts]\nB=второй\n"));
        fFolder.Add(QStringLiteral("elvish.main.lng"), QStringLiteral("[Consts]\nA=elvish\n"));
        fFolder.Add(QStringLiteral("english.lng"), QStringLiteral("[Consts]\nA=one dot\n"));
        fFolder.Add(QStringLiteral("english.main.txt"), QStringLiteral("[Consts]\nA=not a source\n"));
        fTranslator.SetFilePath(fFolder.Path());
    }
    // Reads from Consts with "-" as the default, so a dash means that no loaded source has the
    // key.
    QString A(const char* key) { return fTranslator.Translate(QStringLiteral("Consts"), QString::fromUtf8(key), QStringLiteral("-")); }

    TSourceFolder fFolder;
    TDalorFileTranslator fTranslator;
};

// FileCount 2 confirms that the one-dot and .txt files are skipped. A and C show that keys from
// both sources end up in one merged section.
TEST_F(FileTranslator, MergesTheSourcesOfTheLanguageFolderFirst)
{
    fTranslator.SetLanguage(QStringLiteral("English"));
    EXPECT_EQ(fTranslator.FileCount(), 2);
    EXPECT_EQ(A("A"), QStringLiteral("main"));
    EXPECT_EQ(A("B"), QStringLiteral("extra")); // the subfolder's source comes later and wins
    EXPECT_EQ(A("C"), QStringLiteral("extra"));
}

TEST_F(FileTranslator, SetLanguageStoresTheSystemSpellingAndReloads)
{
    fTranslator.SetLanguage(QStringLiteral("russian"));
    EXPECT_EQ(fTranslator.Language(), QStringLiteral("Russian"));
    EXPECT_EQ(fTranslator.LocaleName(), QStringLiteral("ru-RU"));
    EXPECT_EQ(fTranslator.FileCount(), 2);
    EXPECT_EQ(A("A"), QStringLiteral("главный"));
    EXPECT_EQ(A("B"), QStringLiteral("второй"));
    EXPECT_EQ(A("C"), QStringLiteral("-"));

    fTranslator.SetLanguage(QStringLiteral("Elvish")); // unknown to the locale database: no change
    EXPECT_EQ(fTranslator.Language(), QStringLiteral("Russian"));
    EXPECT_EQ(A("A"), QStringLiteral("главный"));
}

// Enumerate is expected to clear the list first. It then names each language once in its database
// spelling, however many sources it has or however its file names are cased. elvish is dropped as
// unknown.
TEST_F(FileTranslator, EnumerateListsKnownLanguagesOnce)
{
    QStringList languages{QStringLiteral("stale")};
    fTranslator.Enumerate(languages);
    EXPECT_EQ(languages, (QStringList{"English", "Russian"}));
}

// German passes the locale check, so it is stored although no source exists, and every lookup
// falls back to the default.
TEST_F(FileTranslator, ALanguageWithoutSourcesServesDefaults)
{
    fTranslator.SetLanguage(QStringLiteral("German"));
    EXPECT_EQ(fTranslator.Language(), QStringLiteral("German"));
    EXPECT_EQ(fTranslator.FileCount(), 0);
    EXPECT_EQ(A("A"), QStringLiteral("-"));
}

// Changing the path reloads at once, and a path that is not a folder is ignored. The stored path
// is absolute. A file added later is seen only after Update, and its A is expected to win over
// english.other.lng.
TEST_F(FileTranslator, FilePathChangeReloadsAndUpdateListsAgain)
{
    fTranslator.SetLanguage(QStringLiteral("English"));
    TSourceFolder other;
    other.Add(QStringLiteral("english.other.lng"), QStringLiteral("[Consts]\nA=other\n"));
    fTranslator.SetFilePath(other.Path());
    EXPECT_EQ(A("A"), QStringLiteral("other"));

    fTranslator.SetFilePath(other.Path() + QStringLiteral("/missing")); // not a folder: kept
    EXPECT_EQ(fTranslator.FilePath(), QDir(other.Path()).absolutePath());

    other.Add(QStringLiteral("english.zz.lng"), QStringLiteral("[Consts]\nA=added\n"));
    EXPECT_EQ(A("A"), QStringLiteral("other"));
    fTranslator.Update();
    EXPECT_EQ(A("A"), QStringLiteral("added"));
}

// DecodeLanguageSource is expected to read UTF-8 when the bytes start with a byte-order mark and
// the ANSI code page when they do not. Empty input gives an empty string. The file part writes raw
// bytes without a mark, so loading takes the second path.
TEST(SourceText, IsUtf8AfterAMarkAndTheAnsiCodePageWithout)
{
    EXPECT_EQ(DecodeLanguageSource(QByteArray("\xEF\xBB\xBF\xD0\x94\xD0\xB0")), QStringLiteral("Да"));
    EXPECT_EQ(DecodeLanguageSource(QByteArray("\xC4\xE0")), QStringLiteral("Да")); // Windows-1251
    EXPECT_EQ(DecodeLanguageSource(QByteArray()), QString());

    TSourceFolder folder;
    folder.Write(QStringLiteral("russian.ansi.lng"), QByteArray("[Consts]\r\nYesButton=\xC4\xE0\r\n"));
    TDalorFileTranslator translator;
    translator.SetFilePath(folder.Path());
    translator.SetLanguage(QStringLiteral("Russian"));
    EXPECT_EQ(translator.Translate(QStringLiteral("Consts"), QStringLiteral("YesButton"), {}), QStringLiteral("Да"));
}

// ---- the resource variant and the process-wide instance

class ResourceTranslator : public TProcessTranslatorTest {};

// With the resource class, the process-wide translator starts in English with one source. Russian
// is expected to bring two, whose merged sections include the four the loop checks.
TEST_F(ResourceTranslator, FindsTheProgramsLanguageSources)
{
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    TDalorTranslator& translator = Translator();
    EXPECT_EQ(translator.Language(), QStringLiteral("English"));
    EXPECT_EQ(translator.FileCount(), 1);

    QStringList languages;
    translator.Enumerate(languages);
    EXPECT_EQ(languages, (QStringList{"English", "Russian"}));

    translator.SetLanguage(QStringLiteral("Russian"));
    EXPECT_EQ(translator.FileCount(), 2);
    for (const char* section : {"Consts", "Variables", "Runtime_Common_Constants", "Runtime_Edge_Constants"})
        EXPECT_TRUE(translator.Sections().Contains(QString::fromUtf8(section))) << section;
}

// Once a resource is registered, only registered resources are enumerated, so the built-in Russian
// sources drop out. TearDown clears the list again.
TEST_F(ResourceTranslator, RegisteredResourcesAreTheOnlySources)
{
    TDalorResourceTranslator::AddResource(QStringLiteral(":/languages/ENGLISH_ZUNTA_LNG"));
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    QStringList languages;
    Translator().Enumerate(languages);
    EXPECT_EQ(languages, QStringList{"English"});
}

// The locale changes after the class is chosen but before Translator() is called, and that
// instance must start in Russian. After FreeTranslator, the next instance finds no German sources
// and falls back to English.
TEST_F(ResourceTranslator, StartsInTheSystemLanguageWhenItHasSources)
{
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(Translator().Language(), QStringLiteral("Russian"));

    FreeTranslator();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Translator().Language(), QStringLiteral("English"));
}

// With no class set, the process-wide translator must be a file translator in English.
TEST_F(TProcessTranslatorTest, TheFileTranslatorIsTheDefaultClass)
{
    EXPECT_NE(dynamic_cast<TDalorFileTranslator*>(&Translator()), nullptr);
    EXPECT_EQ(Translator().Language(), QStringLiteral("English"));
}

} // namespace
