// Arbitrary bytes as a language source (sections, keys, escapes, variables, component paths) and
// as a message text with variables and plural groups. Only EKoviError may leave the expansion and
// the plural functions, and nothing may leave Translate or Localize.
#include "diag/error.h"
#include "i18n/localize.h"
#include "i18n/translate.h"

#include <QBuffer>
#include <QStringListModel>

#include <cstddef>
#include <cstdint>

namespace {

class TMemoryTranslator : public TDalorTranslator {
public:
    QByteArray fBytes;

protected:
    std::unique_ptr<QIODevice> OpenSource(const TSource&) override
    {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(fBytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    void ListSources(std::vector<TSource>& List) override
    {
        List.push_back({QStringLiteral("ENGLISH_FUZZ_LNG"), QString()});
    }
    bool ParseSourceName(const QString&, QString& Language, QString& Module) const override
    {
        Language = QStringLiteral("English");
        Module = QStringLiteral("FUZZ");
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TMemoryTranslator translator;
    translator.fBytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    if (translator.Language().isEmpty())
        translator.SetLanguage(QStringLiteral("English"));
    else
        translator.Update();

    // Every key served, and every section applied to a small tree of components.
    QObject form;
    form.setObjectName(QStringLiteral("Form"));
    QObject child(&form);
    child.setObjectName(QStringLiteral("Child"));
    auto* model = new QStringListModel(QStringList{QStringLiteral("a"), QStringLiteral("b")}, &form);
    model->setObjectName(QStringLiteral("Items"));
    TDalorTranslateSections& sections = translator.Sections();
    for (int s = 0; s < sections.Count(); ++s) {
        const TDalorTranslateSection* section = sections.Section(s);
        for (int k = 0; k < section->Count(); ++k)
            (void)translator.Translate(section->Name(), section->GetName(k), QString());
    }
    translator.Localize(&form);

    // The same bytes as a message text.
    const QString text = DecodeLanguageSource(translator.fBytes);
    (void)translator.Translate(QStringLiteral("Consts"), QStringLiteral("NoSuchKey"), text);
    try {
        bool changed;
        (void)translator.ExpandVars(text, QStringLiteral("Consts"), QStringLiteral("Fuzz"), changed);
    } catch (const EKoviError&) {
    }
    const int number = size >= 4 ? int(uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3])
                                 : int(size);
    try {
        (void)PluralizeAll(text, {number, -number, 0, 1, 2, 5, 11, 21});
    } catch (const EKoviError&) {
    }
    return 0;
}
