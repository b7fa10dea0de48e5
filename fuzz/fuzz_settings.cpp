// Arbitrary bytes as the settings file: reading never crashes and either fails cleanly or gives
// settings that, written and read again, come back the same and write the same bytes.
#include "settings/settings.h"

#include <QByteArray>
#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // An empty legacy registry, and nothing written into the real home.
    const QString home = QDir::tempPath() + QStringLiteral("/kovi-fuzz-settings");
    QDir().mkpath(home);
    qputenv("XDG_CONFIG_HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.toLocal8Bit());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TKoviChatSettings defaults;
    TKoviChatSettings settings(defaults);
    try {
        settings.LoadFromXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const std::exception&) {
        if (!(settings == defaults))
            std::abort(); // a failed read changed something
    }
    const QByteArray written = settings.SaveToXml();
    TKoviChatSettings again(defaults);
    again.LoadFromXml(written); // what we wrote must read; a throw here ends the run
    if (!(again == settings) || again.SaveToXml() != written)
        std::abort();
    return 0;
}
