// The windows of the session: logon, connecting, disconnecting, password change, the update
// offer, the main window logged on to the local dealing server, and the image collection.
#include "picture_sink.h"

#include "core/manager.h"
#include "i18n/localize.h"
#include "protocol/client.h"
#include "settings/settings.h"
#include "support/local_server.h"
#include "support/modal_answer.h"
#include "ui/datamodule.h"
#include "ui/dialog_change_password.h"
#include "ui/dialog_connect.h"
#include "ui/dialog_disconnect.h"
#include "ui/dialog_logon.h"
#include "ui/form_main.h"
#include "ui/image_collection.h"
#include "ui/kit/activity_indicator.h"
#include "ui/kit/password_edit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Every picture of the collection at both sizes, with its index and name.
class TImageSheet : public QWidget {
public:
    // Lays the pictures out in groups of 12 rows, with three grid columns per group: small, large
    // and label. For example, index 13 goes to row 1, columns 3 to 5. The labels are children of
    // the sheet.
    explicit TImageSheet(const TImageCollection& images)
    {
        auto* grid = new QGridLayout(this);
        const QStringList& names = TImageCollection::Names();
        for (int i = 0; i < names.size(); ++i) {
            auto* small = new QLabel(this);
            small->setPixmap(images.Pixmap(names[i]));
            auto* large = new QLabel(this);
            large->setPixmap(images.Pixmap(names[i], true));
            auto* name = new QLabel(QStringLiteral("%1 %2").arg(i).arg(names[i]), this);
            const int row = i % 12;
            const int column = i / 12 * 3;
            grid->addWidget(small, row, column);
            grid->addWidget(large, row, column + 1);
            grid->addWidget(name, row, column + 2);
        }
        // Makes the sheet fill its background from the palette.
        setAutoFillBackground(true);
    }
};

// The settings must be saved before TMainForm is built, so that the form reads the local server's
// port.
void MainWindowLoggedOn(TPictureSink& sink)
{
    TLocalServer server;
    if (!server.Start())
        return;
    SaveDealerSettings(server.UdpPort(), sink.Language());
    TMainForm form;
    form.ChatManager()->ChatClient()->SetTransportTimings(QuickLocalTimings());
    form.resize(1000, 600);
    TModalAnswer answers;
    // The answers run in order: this one takes the logon dialog, and the next one takes the expiry
    // question. Each dialog is saved before it is answered, so the picture shows it filled in.
    answers.Then([&sink](QWidget* modal) {
        auto* logon = qobject_cast<TLogonDialog*>(modal);
        if (!logon)
            return;
        logon->Password()->setText(QStringLiteral("petrov1"));
        // The logon dialog over the window, as the dealer first sees it.
        sink.Save(logon, QStringLiteral("logon"));
        logon->OkButton()->click();
    });
    // PETROV's password expires in 90 days: the warning after the logon.
    answers.Then([&sink](QWidget* modal) {
        sink.Save(modal, QStringLiteral("password-expiry"));
        TModalAnswer::Press(GetConst(QStringLiteral("PwdChangeLater")))(modal);
    });
    form.show();
    // Waits until the window is connected and both answers have been used, then gives it 300 ms
    // more before saving.
    TModalAnswer::WaitFor([&] { return form.ChatManager()->IsConnected() && answers.Pending() == 0; }, 10000);
    QTest::qWait(300);
    sink.Save(&form, QStringLiteral("main-window"));
    // Disconnects before the form and server go out of scope at the end of the function.
    form.ChatManager()->Disconnect();
}

} // namespace

void RenderSessionPictures(TPictureSink& sink)
{
    TChatDataModule module;
    module.SetUpdateServer(QString());
    module.SetUrlOpener([](const QUrl&) { return true; });

    // The logged-on scene runs first. The dialogs after it need no server.
    MainWindowLoggedOn(sink);

    TConnectInProgressDlg connecting;
    // The indicators are started before the grab, so they are drawn running.
    connecting.Indicator()->Start();
    sink.SaveHidden(&connecting, QStringLiteral("connecting"));

    TDisconnectDlg disconnecting(nullptr);
    disconnecting.Indicator()->Start();
    sink.SaveHidden(&disconnecting, QStringLiteral("disconnect"));

    TChangePasswordDialog change;
    change.edOld()->setText(QStringLiteral("petrov1"));
    change.edNew()->setText(QStringLiteral("Better-pass1"));
    change.edRepeat()->setText(QStringLiteral("Better-pass1"));
    // The new password is shown revealed, so it can be read in the picture.
    change.edNew()->SetRevealed(true);
    sink.Save(&change, QStringLiteral("change-password"));
    // Save showed the dialog, so it is hidden again once saved.
    change.hide();

    // SuggestUpgrade runs the update offer as a modal window. SaveModal saves it and rejects it,
    // which lets the call return.
    sink.SaveModal(
        [&] {
            module.SuggestUpgrade(FormatPlaces(GetConst(QStringLiteral("AutoUpdateBody")),
                                               {QStringLiteral("1.2.0.0"),
                                                QStringLiteral("https://www.kovi-dealing.example/download")}));
        },
        QStringLiteral("update-offer"));

    // The image sheet is rendered only in the English pass.
    if (sink.Language() == QLatin1String("English")) {
        TImageSheet sheet(module.ImageCollection());
        sink.Save(&sheet, QStringLiteral("images"));
    }
}
