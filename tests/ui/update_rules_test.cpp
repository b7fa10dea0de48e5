// The rules of the update check, as tables.
#include "ui/update_check.h"

#include <gtest/gtest.h>

namespace {

using namespace update_rules;

// Each row fixes what IsNewerVersion must answer for a published version against the program's
// own: parts are compared one by one as numbers, so "0002" reads as 2 and beats 1 before the later
// parts matter, and a different number of parts, or an empty string, is never newer.
TEST(UpdateRules, VersionComparison)
{
    struct {
        const char* published;
        const char* own;
        bool newer;
    } const cases[] = {
        {"1.10.0.0", "1.9.9.9", true},   // parts compare as numbers
        {"1.9.9.9", "1.10.0.0", false},
        {"2.0.0", "1.0.0.0", false},     // three parts against four: never newer
        {"1.0.0.0.1", "1.0.0.0", false},
        {"1.2.3.4", "1.2.3.4", false},
        {"1.2.3.5", "1.2.3.4", true},
        {"1.2.x.9", "1.2.0.4", true},    // a part that is not a number counts as 0
        {"1.2.x.0", "1.2.1.0", false},
        {"", "1.0.0.0", false},
        {"0002.0.0.0", "1.99.99.99", true},
    };
    // The message names both strings, so a failing row can be told apart from the others.
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(c.published), QString::fromLatin1(c.own)), c.newer)
            << c.published << " vs " << c.own;
}

TEST(UpdateRules, VersionDocument)
{
    QString version, address;
    // The root element's name and any other elements are not checked: only Version_x64, trimmed of
    // spaces, and URL_x64 are read, and Version_x86 does not override them.
    EXPECT_TRUE(ReadVersionDocument("<?xml version=\"1.0\"?><Update><Other>x</Other><Version_x64> 1.2.3.4 </Version_x64>"
                                    "<URL_x64>https://kovi.example/get</URL_x64><Version_x86>9</Version_x86></Update>",
                                    version, address));
    EXPECT_EQ(version, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(address, QStringLiteral("https://kovi.example/get"));
    // A well-formed document without the elements still counts as read; the check below shows the
    // version left from the previous call is emptied, not kept.
    EXPECT_TRUE(ReadVersionDocument("<Update/>", version, address));
    EXPECT_EQ(version, QString());
    // Text that is not XML, an empty string and a document cut off before its root closes are all
    // refused.
    EXPECT_FALSE(ReadVersionDocument("not xml at all", version, address));
    EXPECT_FALSE(ReadVersionDocument("", version, address));
    EXPECT_FALSE(ReadVersionDocument("<Update><Version_x64>1</Version_x64>", version, address)); // cut off
}

TEST(UpdateRules, DownloadAddressOnlyKeepsWebSchemes)
{
    const QString site = QStringLiteral("https://www.kovi.example/");
    struct {
        const char* given;
        const char* used;
    } const cases[] = {
        {"https://kovi.example/dl", "https://kovi.example/dl"},
        {"HTTP://kovi.example/dl", "HTTP://kovi.example/dl"},
        {"ftp://files.kovi.example/x", "ftp://files.kovi.example/x"},
        {"/download/page.html", "https://www.kovi.example/download/page.html"},
        {"download", "https://www.kovi.example/download"},
        {"httpx://evil.example/", "https://www.kovi.example/httpx://evil.example/"},
        {"http-docs/new", "https://www.kovi.example/http-docs/new"},
        {"ftpfoo", "https://www.kovi.example/ftpfoo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadAddress(QString::fromLatin1(c.given), site), QString::fromLatin1(c.used)) << c.given;
}

TEST(UpdateRules, AddressFoundInTheMessage)
{
    struct {
        const char* message;
        const char* address;
    } const cases[] = {
        {"A new version 1.2 is available on official site https://kovi.example/dl/.", "https://kovi.example/dl"},
        {"see http://a.example/x, or ftp://b.example", "http://a.example/x"},
        {"only ftp://b.example/file. here", "ftp://b.example/file"},
        {"(E032) Your client is outdated", ""},
        {"both https://s.example and http://p.example", "http://p.example"}, // http:// is tried first
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindAddress(QString::fromLatin1(c.message)), QString::fromLatin1(c.address)) << c.message;
}

} // namespace
