// Reading the processor description from the kernel's text.
#include "diag/system_info.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(SystemInfo, FirstProcessorOfCpuInfo)
{
    // Two processor blocks: only the first counts, so the second block's vendor and speed are
    // ignored; 2099.500 MHz is expected rounded to 2100.
    const TProcessorInfo cpu = ParseCpuInfo("processor\t: 0\n"
                                            "vendor_id\t: GenuineIntel\n"
                                            "model name\t: Intel(R) Xeon(R) Gold 6230 CPU @ 2.10GHz\n"
                                            "cpu MHz\t\t: 2099.500\n"
                                            "flags\t\t: fpu sse2 lm avx avx2\n"
                                            "\n"
                                            "processor\t: 1\n"
                                            "vendor_id\t: OtherVendor\n"
                                            "cpu MHz\t\t: 800.000\n");
    EXPECT_EQ(cpu.Vendor, QStringLiteral("GenuineIntel"));
    EXPECT_EQ(cpu.Name, QStringLiteral("Intel(R) Xeon(R) Gold 6230 CPU @ 2.10GHz"));
    EXPECT_EQ(cpu.MHz, 2100);
    // Vendor, name and speed are joined with commas, then the vector and width labels follow after
    // a space.
    EXPECT_EQ(ProcessorDescription(cpu),
              QStringLiteral("Процессор: GenuineIntel, Intel(R) Xeon(R) Gold 6230 CPU @ 2.10GHz, 2100 MHz AVX2 64-bit"));
}

TEST(SystemInfo, FeatureLabelsNameTheWidestExtension)
{
    // Each row pairs flags with the labels they should give: the widest listed SSE or AVX
    // extension names the vector label, lm adds " 64-bit", and flags with none of these give empty
    // labels.
    const struct {
        const char* flags;
        const char* vector;
        const char* width;
    } cases[] = {
        {"fpu sse sse2 sse4_2 avx avx2 avx512f lm", "AVX-512", " 64-bit"},
        {"sse2 sse4_2 lm", "SSE4.2", " 64-bit"},
        {"sse sse2", "SSE2", ""},
        {"fp asimd evtstrm", "", ""},
    };
    for (const auto& c : cases) {
        const TProcessorInfo cpu = ParseCpuInfo(QByteArray("flags : ") + c.flags + '\n');
        EXPECT_EQ(VectorLabel(cpu), QLatin1String(c.vector)) << c.flags;
        EXPECT_EQ(WidthLabel(cpu), QLatin1String(c.width)) << c.flags;
    }
}

TEST(SystemInfo, MissingFieldsLeaveTheDescriptionWellFormed)
{
    // A block with no vendor, name, speed or known flags still keeps every separator: empty
    // fields, 0 MHz and empty labels after the trailing space.
    const TProcessorInfo cpu = ParseCpuInfo("processor : 0\nFeatures : fp asimd\n");
    EXPECT_EQ(ProcessorDescription(cpu), QStringLiteral("Процессор: , , 0 MHz "));
}

TEST(SystemInfo, SystemLineCarriesKernelVersionAndBuild)
{
    // Only the shape is checked, since the values come from the machine running the test.
    static const QRegularExpression shape(
        QStringLiteral("^Система   : .+ \\S+, Версия: \\d+\\.\\d+, Сборка: [0-9a-f]+, \".+\"$"));
    EXPECT_TRUE(shape.match(SystemDescription()).hasMatch()) << SystemDescription().toStdString();
}

TEST(SystemInfo, ThePrintingUserIsTheFullNameElseTheLoginElseNA)
{
    const struct {
        const char* FullName;
        const char* Login;
        const char* Expected;
    } cases[] = {
        {"Ivan Petrov,Room 12,+7 495,", "petrov", "Ivan Petrov"},
        {",,,", "petrov", "petrov"},
        {"", " petrov ", "petrov"},
        {"", "", "N/A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintingUserName(QString::fromUtf8(c.FullName), QString::fromUtf8(c.Login)).toStdString(), c.Expected);
    EXPECT_FALSE(WindowsUserName().isEmpty());
}
