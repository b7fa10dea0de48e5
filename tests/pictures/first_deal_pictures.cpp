// A first deal in the window, as the README walks through it: Petrov of SEVB begins a negotiation
// with the practice robot of Volga from the contacts, types a phrase, fills the FX ticket in the
// ticket panel and passes the word with TRANSMIT, confirms, and finds the ticket under TICKETS.
// Everything goes through the window's own actions and keys.
#include "picture_sink.h"
#include "petrov_logon.h"

#include "core/manager.h"
#include "dealer/robot.h"
#include "i18n/localize.h"
#include "protocol/client.h"
#include "settings/alerts.h"
#include "support/local_server.h"
#include "support/modal_answer.h"
#include "ticket/frame_ticket.h"
#include "ticket/ticket.h"
#include "ui/datamodule.h"
#include "ui/dialog_logon.h"
#include "ui/dialog_new_call.h"
#include "ui/firms_view.h"
#include "ui/form_main.h"
#include "ui/form_main_pages.h"
#include "ui/kit/action_update_pump.h"
#include "ui/kit/history_combo_box.h"
#include "ui/kit/password_edit.h"
#include "ui/phrase_input.h"
#include "ui/talk_panel.h"
#include "ui/talk_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

struct TSilentSink : ISoundSink {
    TPlayResult Play(const QString&) override { return psStarted; }
    void PlaySystemDefault() override {}
};

// Smirnov of Volga with the robot at the keys.
struct TRobotDealer {
    TKoviChatManager Manager;
    TDealerRobot Robot{Manager, 600000};

    bool LogOn(const TLocalServer& server)
    {
        Manager.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
        Manager.OnIncomingCall = [this](TKoviChatManager*, TKoviChatTalk* talk) { Robot.IncomingCall(talk); };
        Manager.ChatClient()->SetTransportTimings(QuickLocalTimings());
        Manager.DoConnect(QStringLiteral("127.0.0.1"), QString::number(server.UdpPort()), QStringLiteral("SMIRNOV"),
                          QStringLiteral("smirnov1"));
        return TModalAnswer::WaitFor([&] { return Manager.IsConnected() && Manager.FirmsList().Count() > 0; });
    }
    ~TRobotDealer() { Manager.Disconnect(); }
};

// The ticket panel's field, given the focus.
QWidget* Field(TMainForm& form, const char* name)
{
    auto* field = form.TalkPanel()->TicketFrame()->findChild<QWidget*>(QLatin1String(name));
    if (field)
        field->setFocus();
    return field;
}

void Choose(TMainForm& form, const char* name, int value)
{
    auto* box = qobject_cast<QComboBox*>(Field(form, name));
    if (!box || box->findData(value) < 0)
        return;
    for (int i = 0; i < box->count() && box->currentIndex() != box->findData(value); ++i)
        QTest::keyClick(box, box->currentIndex() < box->findData(value) ? Qt::Key_Down : Qt::Key_Up);
}

void Type(TMainForm& form, const char* name, const QString& text)
{
    QWidget* field = Field(form, name);
    auto* box = qobject_cast<QComboBox*>(field);
    QLineEdit* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(field);
    if (!edit)
        return;
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void FirstDeal(TPictureSink& sink)
{
    TLocalServer server;
    if (!server.Start())
        return;
    TRobotDealer volga;
    if (!volga.LogOn(server))
        return;
    SaveDealerSettings(server.UdpPort(), sink.Language());

    TMainForm form;
    TSilentSink silent;
    form.Alerts()->SetSoundSink(&silent);
    form.ChatManager()->ChatClient()->SetTransportTimings(QuickLocalTimings());
    form.resize(1400, 860);
    TModalAnswer answers;
    AnswerPetrovLogon(answers);
    form.show();
    TKoviChatManager* manager = form.ChatManager();
    if (!TModalAnswer::WaitFor(
            [&] {
                TKoviChatFirm* firm = manager->FindFirm(QStringLiteral("VOLGA"));
                return manager->IsConnected() && answers.Pending() == 0 && firm && firm->Online();
            },
            10000))
        return;
    QApplication::setActiveWindow(&form);

    // VOLGACB in CONTACTS, Enter: "New Negotiation", the subject, Enter.
    TFirmsView* firms = form.Pages()->Firms();
    firms->FocusSourceRow(manager->FindFirm(QStringLiteral("VOLGA"))->Index());
    answers.Then([](QWidget* modal) {
        auto* dialog = qobject_cast<TNewCallDlg*>(modal);
        if (!dialog)
            return;
        QApplication::setActiveWindow(dialog);
        dialog->Tpc()->setFocus();
        QTest::keyClicks(dialog->Tpc()->lineEdit(), QStringLiteral("USD/RUB"));
        QTest::keyClick(dialog->Tpc()->lineEdit(), Qt::Key_Return);
    });
    if (QAction* begin = form.findChild<QAction*>(QStringLiteral("MakeCallAction"))) {
        form.ActionPump()->Update();
        begin->trigger();
    }
    if (!TModalAnswer::WaitFor([&] { return answers.Pending() == 0 && !manager->ActiveTalks().empty(); }, 10000))
        return;
    TKoviChatTalk* talk = manager->ActiveTalks().back().get();
    // The robot greets and hands over the word.
    TModalAnswer::WaitFor([&] { return talk->State() == tsTalk && talk->HasWord() && talk->CanSendMsg(); }, 10000);

    // A phrase, Enter; the FX ticket in the ticket panel; the words to go with TRANSMIT.
    TPhraseEdit* phrase = form.TalkPanel()->PhraseEdit();
    QApplication::setActiveWindow(&form);
    phrase->setFocus();
    QTest::keyClicks(phrase, QStringLiteral("Good morning, 1 mio USD/RUB please"));
    QTest::keyClick(phrase, Qt::Key_Return);
    TModalAnswer::WaitFor([&] { return talk->CommandToConfirm().empty() && phrase->toPlainText().isEmpty(); });
    Choose(form, "DealTypeComboBox", dtFX);
    Choose(form, "FxBuySellComboBox", sbBuy);
    Type(form, "FxCurPairsComboBox", QStringLiteral("USD/RUB"));
    Type(form, "FxSumMaskEdit", QStringLiteral("1m"));
    Type(form, "FxValDateEdit", QDate::currentDate().addDays(2).toString(QStringLiteral("dd.MM.yyyy")));
    Type(form, "FxRateMaskEdit", QStringLiteral("92.50"));
    phrase->setFocus();
    QTest::keyClicks(phrase, QStringLiteral("here are my terms"));
    form.ActionPump()->Update();
    sink.Save(&form, QStringLiteral("first-deal-1"));

    // TRANSMIT; the robot takes the terms; CONFIRM DEAL, Yes; the robot confirms in turn.
    if (QAction* transmit = form.findChild<QAction*>(QStringLiteral("TransmitAction")))
        transmit->trigger();
    TModalAnswer::WaitFor([&] { return talk->HasWord() && talk->CanSendMsg() && talk->CommandToConfirm().empty(); },
                          10000);
    form.ActionPump()->Update();
    answers.Then(TModalAnswer::Press(GetConst(QStringLiteral("YesButton"))));
    if (auto* confirm = form.TalkPanel()->findChild<QToolButton*>(QStringLiteral("ConfirmButton")))
        QTest::mouseClick(confirm, Qt::LeftButton);
    TModalAnswer::WaitFor([&] { return talk->State() == tsIsFinished; }, 10000);
    TModalAnswer::WaitFor([&] { return !manager->Trades().empty(); }, 10000);
    form.ActionPump()->Update();
    // A finished talk opens at its top; the dealer scrolls down to the final mark.
    QScrollBar* scroll = form.TalkPanel()->TalkView()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    QTest::qWait(300);
    sink.Save(&form, QStringLiteral("first-deal-2"));

    // The captured ticket under TICKETS.
    form.ShowTicketsPage();
    QTest::qWait(300);
    sink.Save(&form, QStringLiteral("first-deal-3"));
    manager->Disconnect();
}

} // namespace

void RenderFirstDealPictures(TPictureSink& sink)
{
    TChatDataModule module;
    module.SetUpdateServer(QString());
    module.SetUrlOpener([](const QUrl&) { return true; });
    FirstDeal(sink);
}
