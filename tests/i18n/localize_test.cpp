/*
 * Tests the plural-group syntax of Pluralize and PluralizeAll on literal texts, then the table of
 * message constants: its keys and compiled defaults, and what GetConst and GetPluralConst serve
 * from the English and Russian resource languages and from a one-file test source folder. The
 * ConstsServed tests run on TProcessTranslatorTest and pick the translator class or the language
 * at their start. TConsts::Instance is one shared table, so a test that changes a value sets it
 * back before it ends.
 */
#include "source_folder.h"

#include "diag/error.h"
#include "i18n/localize.h"
#include "i18n/translate.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// ---- plural groups

struct TPluralCase {
    // Text holds UTF-8 with a %[...] group, Number picks the form, and Expected is the whole text
    // after the group is replaced.
    const char* Text;
    int Number;
    const char* Expected;
};

// Only the number in test names: they stay plain ASCII.
void PrintTo(const TPluralCase& c, std::ostream* os)
{
    *os << "N=" << c.Number;
}

class Plurals : public ::testing::TestWithParam<TPluralCase> {};

TEST_P(Plurals, PickTheFormForTheNumber)
{
    const TPluralCase& c = GetParam();
    EXPECT_EQ(Pluralize(QString::fromUtf8(c.Text), c.Number), QString::fromUtf8(c.Expected))
        << c.Text << " with " << c.Number;
}

// Pluralize takes no language, and every expected form fits one rule: a number ending in 1 but not
// 11 takes form one, one ending in 2 to 4 but not 12 to 14 takes form two, and all others take
// form three, with the last given form standing in when fewer exist; so 21 gives day, 11 gives
// days, and -1 gives day like 1.
INSTANTIATE_TEST_SUITE_P(English, Plurals, ::testing::Values(
    TPluralCase{"%[day;days]", 21, "day"},
    TPluralCase{"%[day;days]", 5, "days"},
    TPluralCase{"%[day;days]", 1, "day"},
    TPluralCase{"%[day;days]", 11, "days"},
    TPluralCase{"%[day;days]", 0, "days"},
    TPluralCase{"%[day;days]", -1, "day"},
    TPluralCase{"ticket%[;s]", 1, "ticket"},
    TPluralCase{"ticket%[;s]", 21, "ticket"},
    TPluralCase{"ticket%[;s]", 2, "tickets"},
    TPluralCase{"ticket%[;s]", 11, "tickets"}));

// The same rule worked through: 101 ends in 1 and not 11, so день; 111 ends in 11, so дней; -2
// gives дня like 2; the two int extremes end in 7 and 8, so дней.
INSTANTIATE_TEST_SUITE_P(Russian, Plurals, ::testing::Values(
    TPluralCase{"%[день;дня;дней]", 0, "дней"},
    TPluralCase{"%[день;дня;дней]", 1, "день"},
    TPluralCase{"%[день;дня;дней]", 3, "дня"},
    TPluralCase{"%[день;дня;дней]", 11, "дней"},
    TPluralCase{"%[день;дня;дней]", 12, "дней"},
    TPluralCase{"%[день;дня;дней]", 22, "дня"},
    TPluralCase{"%[день;дня;дней]", 25, "дней"},
    TPluralCase{"%[день;дня;дней]", 101, "день"},
    TPluralCase{"%[день;дня;дней]", 111, "дней"},
    TPluralCase{"%[день;дня;дней]", 114, "дней"},
    TPluralCase{"%[день;дня;дней]", -2, "дня"},
    TPluralCase{"%[день;дня;дней]", 2147483647, "дней"},
    TPluralCase{"%[день;дня;дней]", -2147483647 - 1, "дней"}));

// The group is replaced in place with the surrounding text and other placeholders kept; a % not
// directly followed by [ and an unclosed group are left alone, and an empty group gives an empty
// form.
INSTANTIATE_TEST_SUITE_P(Shapes, Plurals, ::testing::Values(
    TPluralCase{"%[only]", 5, "only"},
    TPluralCase{"in %d %[day;days] at %s", 2, "in %d days at %s"},
    TPluralCase{"%[a;b] and %[c;d]", 2, "b and %[c;d]"},   // the first group only
    TPluralCase{"no group", 3, "no group"},
    TPluralCase{"100% [sure]", 3, "100% [sure]"},
    TPluralCase{"open %[a;b", 3, "open %[a;b"},          // unclosed: no group
    TPluralCase{"%[]", 3, ""},
    TPluralCase{"%[a;b;c;d]", 5, "c"}));                  // forms past the third are never chosen

// A group inside a group raises EKoviError whose message quotes the whole text.
TEST(Pluralize, FoldedGroupRaises)
{
    const QString text = QStringLiteral("%[a;%[b;c]]");
    try {
        Pluralize(text, 1);
        FAIL() << "no error raised";
    } catch (const EKoviError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot pluralize folded string %[a;%[b;c]]"));
    }
}

TEST(Pluralize, AllServesTheGroupsInOrder)
{
    // Groups take the numbers in order, 1 then 3, giving file and folders; the %d placeholders are
    // left for the caller.
    EXPECT_EQ(PluralizeAll(QStringLiteral("%d %[file;files] in %d %[folder;folders]"), {1, 3}),
              QStringLiteral("%d file in %d folders"));
    // With no numbers the groups stay as written.
    EXPECT_EQ(PluralizeAll(QStringLiteral("%[a;b] %[c;d]"), {}), QStringLiteral("%[a;b] %[c;d]"));
}

// ---- the message table

TEST(Consts, TableHasAllKeysAndTheirDefaults)
{
    const QStringList& keys = TConsts::Keys();
    EXPECT_EQ(keys.size(), 87);
    // Building a set checks that the keys are distinct, not only counted.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 87);
    int withDefault = 0;
    for (const QString& key : keys) {
        const bool dealType = key.startsWith(QLatin1String("DealType"));
        // Keys starting with DealType have an empty default, and every other key has one.
        EXPECT_EQ(TConsts::Instance().Default(key).isEmpty(), dealType) << qPrintable(key);
        withDefault += dealType ? 0 : 1;
    }
    EXPECT_EQ(withDefault, 81);
    EXPECT_EQ(TConsts::Instance().Section(), QStringLiteral("Consts"));
}

class ConstsServed : public TProcessTranslatorTest {};

TEST_F(ConstsServed, EnglishSourceServesTheCompiledTexts)
{
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    ASSERT_EQ(Translator().Language(), QStringLiteral("English"));
    TDalorTranslateSection* consts = nullptr;
    ASSERT_TRUE(Translator().Sections().FindSection(QStringLiteral("Consts"), consts));
    // With the count equal and every key found, the English section holds exactly the table's
    // keys, the DealType ones included.
    EXPECT_EQ(consts->Count(), 87);
    for (const QString& key : TConsts::Keys()) {
        EXPECT_NE(consts->Find(key), nullptr) << qPrintable(key);
        if (!key.startsWith(QLatin1String("DealType"))) {
            EXPECT_EQ(GetConst(key), TConsts::Instance().Default(key)) << qPrintable(key);
        }
    }
    EXPECT_EQ(GetConst(QStringLiteral("DealTypeIBL")), QStringLiteral("Interbank Loan"));
    // A key outside the table reads as empty.
    EXPECT_EQ(GetConst(QStringLiteral("DealTypeUNKNOWN")), QString());
}

// The skeleton a caller formats: placeholders in order, and whether plural groups are there.
QString FormatSkeleton(const QString& text)
{
    // For "in %d %[day;days] at %s" the skeleton is "%d%[%s": each %d, %s and group opening in
    // order, nothing else.
    static const QRegularExpression placeholder(QStringLiteral("%[ds]|%\\["));
    QString skeleton;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        skeleton += it.next().captured();
    return skeleton;
}

TEST_F(ConstsServed, RussianSourceTranslatesEveryKeyWithTheSamePlaceholders)
{
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    Translator().SetLanguage(QStringLiteral("Russian"));
    TDalorTranslateSection* consts = nullptr;
    ASSERT_TRUE(Translator().Sections().FindSection(QStringLiteral("Consts"), consts));
    EXPECT_EQ(consts->Count(), 87);
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    for (const QString& key : TConsts::Keys()) {
        ASSERT_NE(consts->Find(key), nullptr) << qPrintable(key);
        const QString served = GetConst(key);
        // Every Russian text must have its variables resolved, keep the default's placeholders in
        // the same order, and contain Cyrillic unless it is empty or OK.
        EXPECT_FALSE(served.contains(QLatin1String("${"))) << qPrintable(key);
        EXPECT_EQ(FormatSkeleton(served), FormatSkeleton(TConsts::Instance().Default(key))) << qPrintable(key);
        const bool untranslated = served.isEmpty() || served == QLatin1String("OK");
        EXPECT_TRUE(untranslated || served.contains(cyrillic)) << qPrintable(key);
    }
    EXPECT_EQ(GetConst(QStringLiteral("YesButton")), QStringLiteral("Да"));
    EXPECT_EQ(GetConst(QStringLiteral("DblKoviDealing")),
              QStringLiteral("Возможно, на этом компьютере уже запущен другой экземпляр KOVI Dealing."));
}

TEST_F(ConstsServed, RussianPluralFormsRead)
{
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    Translator().SetLanguage(QStringLiteral("Russian"));
    const struct {
        int Days;
        const char* Expected;
    } cases[] = {{1, "1 день"}, {3, "3 дня"}, {5, "5 дней"}, {11, "11 дней"}, {21, "21 день"}, {24, "24 дня"}};
    for (const auto& c : cases) {
        // The %d is filled in after the form is chosen, so each expected phrase checks number and
        // form together, such as 21 with день and 24 with дня.
        const QString text =
            GetPluralConst(QStringLiteral("PwdAboutToExpire"), {c.Days}).replace(QLatin1String("%d"), QString::number(c.Days));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.Expected))) << qPrintable(text);
    }
    const QString tickets = GetPluralConst(QStringLiteral("AnotherTicketText"), {2});
    // With 2 the ticket text takes the second form, followed by the CRLF that ends its line.
    EXPECT_TRUE(tickets.contains(QStringLiteral("%d тикета\r\n"))) << qPrintable(tickets);
}

TEST_F(ConstsServed, DefaultsFillWhatNoSourceDefines)
{
    TSourceFolder folder;
    // The source redefines YesButton and CancelTicketText and gives PwdAboutToExpire a folded
    // group; every other key comes from the compiled defaults.
    folder.Add(QStringLiteral("english.test.lng"),
               QStringLiteral("[Consts]\nYesButton=Sure\nCancelTicketText=You won''t be able to\n"
                              "PwdAboutToExpire=Expires in %d %[day;%[days]]\n"));
    UseFolder(folder, QStringLiteral("English"));
    EXPECT_EQ(GetConst(QStringLiteral("YesButton")), QStringLiteral("Sure"));
    EXPECT_EQ(GetConst(QStringLiteral("NoButton")), QStringLiteral("No"));
    EXPECT_EQ(GetConst(QStringLiteral("DealTypeFX")), QString());
    EXPECT_EQ(GetConst(QStringLiteral("NoSuchKey")), QString());
    // The doubled quote comes back as written, not reduced to one.
    EXPECT_EQ(GetConst(QStringLiteral("CancelTicketText")), QStringLiteral("You won''t be able to"));
    // A compiled default keeps its CRLF line breaks.
    EXPECT_EQ(GetConst(QStringLiteral("ConfirmTicketMismatch")).count(QStringLiteral("\r\n")), 2);

    // A broken group in the language falls back to the compiled text.
    EXPECT_EQ(GetPluralConst(QStringLiteral("PwdAboutToExpire"), {2}),
              QStringLiteral("The password is about to expire in %d days. Set a new password please."));

    // Setting the value under a lower-case key changes what NoButton serves, and ${nobody} stays
    // literal; the next line puts the shared default back for later tests.
    TConsts::Instance().SetValue(QStringLiteral("nobutton"), QStringLiteral("Nope, ${nobody}"));
    EXPECT_EQ(GetConst(QStringLiteral("NoButton")), QStringLiteral("Nope, ${nobody}"));
    TConsts::Instance().SetValue(QStringLiteral("NoButton"), QStringLiteral("No"));
}

} // namespace
