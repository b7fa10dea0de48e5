// The windows of a negotiation's start: the new-call dialog for one firm and for three, and the
// editor of the standard phrases.
#include "picture_sink.h"

#include "core/manager.h"
#include "protocol/client.h"
#include "support/local_server.h"
#include "support/modal_answer.h"
#include "ticket/frame_ticket.h"
#include "ticket/ticket.h"
#include "ui/datamodule.h"
#include "ui/dialog_new_call.h"
#include "ui/form_templates.h"
#include "ui/frame_cpfirm.h"
#include "ui/kit/history_combo_box.h"
#include "ui/template_list.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Connects a separate manager and waits up to 5000 ms for the connection and a non-empty firm
// list. The manager is returned whether or not the wait succeeded.
std::unique_ptr<TKoviChatManager> LoggedOn(const TLocalServer& server, const char* user, const char* password)
{
    auto manager = std::make_unique<TKoviChatManager>();
    manager->OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
    manager->ChatClient()->SetTransportTimings(QuickLocalTimings());
    manager->DoConnect(QStringLiteral("127.0.0.1"), QString::number(server.UdpPort()), QString::fromLatin1(user),
                       QString::fromLatin1(password));
    // The lambda captures the raw pointer, because the unique_ptr is returned (moved out)
    // afterwards.
    TKoviChatManager* raw = manager.get();
    TModalAnswer::WaitFor([raw] { return raw->IsConnected() && raw->FirmsList().Count() > 0; }, 5000);
    return manager;
}

// The other three accounts log on first, so that their firms can show as online in the dialogs
// opened for the PETROV account.
void NewCallDialogs(TPictureSink& sink)
{
    TLocalServer server;
    if (!server.Start())
        return;
    std::vector<std::unique_ptr<TKoviChatManager>> others;
    others.push_back(LoggedOn(server, "SMIRNOV", "smirnov1"));
    others.push_back(LoggedOn(server, "ORLOV", "orlov1"));
    others.push_back(LoggedOn(server, "BROKER", "broker1"));
    std::unique_ptr<TKoviChatManager> petrov = LoggedOn(server, "PETROV", "petrov1");
    // URAL and KOVI must be online before they are added to the three-firm dialog. The result of
    // the wait is not checked.
    TModalAnswer::WaitFor([&] {
        TKoviChatFirm* ural = petrov->FindFirm(QStringLiteral("URAL"));
        TKoviChatFirm* kovi = petrov->FindFirm(QStringLiteral("KOVI"));
        return ural && kovi && ural->Online() && kovi->Online();
    });

    {
        // This dialog is scoped so it is destroyed before the second one is built.
        TNewCallDlg single;
        single.Init(petrov.get(), petrov->FindFirm(QStringLiteral("VOLGA")), nullptr);
        single.Tpc()->setEditText(QStringLiteral("USD/RUB TOM"));
        sink.Save(&single, QStringLiteral("new-call"));
    }
    TNewCallDlg multi;
    multi.Init(petrov.get(), petrov->FindFirm(QStringLiteral("VOLGA")), nullptr);
    multi.show();
    // The firm from Init, plus one added contact row filled with URAL and then KOVI, makes the
    // three firms.
    multi.CpFirmFrame()->AppendContact();
    multi.CpFirmFrame()->AddFirm(petrov->FindFirm(QStringLiteral("URAL")));
    multi.CpFirmFrame()->AddFirm(petrov->FindFirm(QStringLiteral("KOVI")));
    multi.Tpc()->setEditText(QStringLiteral("EUR/USD 5M"));
    auto* dealType = multi.TicketFrame()->findChild<QComboBox*>(QStringLiteral("DealTypeComboBox"));
    dealType->setFocus();
    // Presses Down until the current row reaches FX. For example, from row 0 with FX at row 2, it
    // presses twice. If FX is missing, findData gives -1 and nothing is pressed.
    while (dealType->currentIndex() < dealType->findData(int(dtFX)))
        QTest::keyClick(dealType, Qt::Key_Down);
    multi.TicketFrame()->findChild<QLineEdit*>(QStringLiteral("Comment1Edit"))->setText(QStringLiteral("value today"));
    sink.Save(&multi, QStringLiteral("new-call-three-firms"));
    // Closes the dialog before the managers it was built on disconnect.
    multi.reject();
    for (auto& manager : others)
        manager->Disconnect();
    petrov->Disconnect();
}

// Shows the phrase editor over a fixed list of four phrases. Only the last phrase carries a
// shortcut code, and row 3 selects it.
void TemplateEditor(TPictureSink& sink)
{
    TTemplateList& list = TTemplateList::Instance();
    // A copy of the current list, taken so that it can be put back after the picture.
    const std::vector<TTemplate> saved = list.Items();
    list.Assign({{QStringLiteral("NTG THERE"), 0},
                 {QStringLiteral("Mine, thanks"), 0},
                 {QStringLiteral("Yours, thanks"), 0},
                 {QStringLiteral("Value today, please confirm"), TShortCutCode(0x4000 | 'T')}});
    TTemplateForm form;
    form.List()->setCurrentRow(3);
    sink.Save(&form, QStringLiteral("standard-phrases"));
    // Restores the list, so the next language pass and later scenes start from the same phrases.
    list.Assign(saved);
}

} // namespace

void RenderNegotiationPictures(TPictureSink& sink)
{
    TChatDataModule module; // the pictures of the buttons
    // Setting an empty update server keeps the data module from pointing at a real one during the
    // scenes.
    module.SetUpdateServer(QString());
    NewCallDialogs(sink);
    TemplateEditor(sink);
}
