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
#include <QScreen>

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

// A first start has no stored position: the window opens at the size its layout was designed
// for (or what the screen has of it), centred, instead of Qt's small default. A stored position
// replaces this once the window is shown.
void PlaceAtDesignedSize(QWidget& aWindow)
{
    const QScreen* screen = aWindow.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = QSize(1300, 860).boundedTo(area.size() * 9 / 10);
    aWindow.resize(size);
    aWindow.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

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
    PlaceAtDesignedSize(mainForm);
    mainForm.show();
    const int code = app.exec();
    return code;
}
