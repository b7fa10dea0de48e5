// KoviDealing: the dealer's desktop client. The start follows a fixed order: the guarded
// application object, the colour schemes and the translator, the data module, the main window;
// the logon comes once the window has been shown (the data module's update check or its timer).

#include "diag/debug_console.h"
#include "diag/error.h"
#include "diag/exception_handler.h"
#include "diag/startup.h"
#include "i18n/translate.h"
#include "i18n/utils.h"
#include "i18n/widget_texts.h"
#include "talk/colorizer.h"
#include "ui/datamodule.h"
#include "ui/dialog_logon.h"
#include "ui/form_main.h"
#include "ui/qt_translations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <cstdio>

using TKoviApplication = TGuardedApplication<QApplication>;

namespace {

// For the start benchmark: with KOVI_STARTUP_PROBE set, the program reports when the logon
// dialog is first shown and ends there.
class TStartupProbe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<TLogonDialog*>(watched)) {
            std::fprintf(stdout, "logon-shown\n");
            std::fflush(stdout);
            std::_Exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    TKoviApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KOVI"));
    QApplication::setApplicationName(QStringLiteral("KoviDealing"));
    QApplication::setApplicationDisplayName(QStringLiteral("KOVI Dealing"));
    QApplication::setApplicationVersion(QStringLiteral(KOVI_VERSION_STRING));
    app.ExceptionHandler().SetOnShow(
        [](const std::exception& e) { ShowErrorMsg(QApplication::applicationDisplayName(), ExceptionMessage(e)); });

    TStartupProbe probe;
    if (qEnvironmentVariableIsSet("KOVI_STARTUP_PROBE"))
        app.installEventFilter(&probe);

    // The schemes, the translator over the program's language sources, Qt's own texts.
    ColorizerInstance();
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    InstallWidgetTexts();
    Translator();
    TQtTranslations qtTexts;

    TChatDataModule dataModule;
    TMainForm mainForm;
    mainForm.ChatManager()->SetDebugMode(HasCommandLineSwitch(QStringLiteral("debug")));
    mainForm.show();
    const int code = app.exec();
    return code;
}
