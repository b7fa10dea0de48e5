// Renders the program's windows to PNG files for the README, in English and Russian:
//     kovi_pictures <folder>
// Runs offscreen with a fresh home folder (scripts/pictures sets it up).
#include "diag/startup.h"
#include "i18n/translate.h"
#include "i18n/widget_texts.h"
#include "picture_sink.h"
#include "talk/colorizer.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

// Renders every scene once per language. The exit status is 1 if any file failed in either
// language.
int main(int argc, char** argv)
{
    PrepareProcess();
    // Uses the offscreen platform unless the caller already chose one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("KOVI Dealing"));
    QApplication::setApplicationVersion(QStringLiteral(KOVI_VERSION_STRING));
    // The first argument is the output folder, defaulting to docs/pictures. The folder is created
    // if needed.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/pictures");
    QDir().mkpath(folder);
    ColorizerInstance();
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    InstallWidgetTexts();
    int failed = 0;
    // The language is set before the scenes build their windows. Each language gets its own sink,
    // so Written and Failed list only that pass.
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Russian")}) {
        Translator().SetLanguage(language);
        TPictureSink sink(folder, language);
        RenderSessionPictures(sink);
        RenderMainFormPictures(sink);
        RenderTalkPanelPictures(sink);
        RenderNegotiationPictures(sink);
        RenderFirstDealPictures(sink);
        RenderEditTicketPictures(sink);
        for (const QString& file : sink.Written())
            std::printf("%s\n", qPrintable(file));
        for (const QString& file : sink.Failed())
            std::fprintf(stderr, "not written: %s\n", qPrintable(file));
        // Failures add up across both languages for the exit status.
        failed += int(sink.Failed().size());
    }
    return failed == 0 ? 0 : 1;
}
