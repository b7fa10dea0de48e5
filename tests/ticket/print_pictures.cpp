// Renders the print preview with a confirmed deal's printout to PNG files for the README, in
// English and Russian:  kovi_print_pictures <folder>
#include "support/sample_deal.h"

#include "core/manager.h"
#include "diag/startup.h"
#include "i18n/translate.h"
#include "i18n/widget_texts.h"
#include "settings/font_settings.h"
#include "ticket/form_print_ticket.h"
#include "ticket/ticket_render.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>

#include <cstdio>

namespace {

// Builds the sample FX talk: the greeting, the request, the ticket sent, both confirmations and
// the finishing mark, each at a fixed minute and second past ten on one day. The talk is marked as
// agreed by both sides, so the printout shows a confirmed deal.
std::unique_ptr<TKoviChatTalk> SampleTalk(TKoviChatManager& manager)
{
    auto talk = SampleFxDeal(manager, 1042, kVolgaDealer, QStringLiteral("USD/RUB"));
    const QDate day(2024, 3, 15);
    const auto at = [day](int m, int s) { return QDateTime(day, QTime(10, m, s)); };
    talk->AddTalkItem("Hello, VOLGACB here. What can we do for you?", titInText, at(15, 5));
    talk->AddTalkItem("1 mio USD/RUB please", titOutGiveWord, at(15, 40));
    talk->AddTalkItem("SELL_BUY: ->BUY\r\nSUM1: ->1,000,000.00\r\nRATE: ->92.5", titOutTicket, at(16, 1));
    talk->AddTalkItem("Done at 92.5", titOutConfirmation, at(16, 40));
    talk->AddTalkItem("Confirmed. Thank you for the deal.", titInConfirmation, at(16, 50));
    talk->AddTalkItem(QString(), titInConfirmFinMark, at(16, 51));
    talk->SetConfirmationStatus(TConfirmationStatus{ctWeAgreed, ctTheyAgreed});
    return talk;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    // The offscreen platform is used unless the caller set one. It has to be set before
    // QApplication is constructed to have any effect.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    // A fixed default locale and the fixed clocks below keep numbers, dates and time stamps the
    // same on every run.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Without an argument the pictures go to docs/pictures, and mkpath creates the folder when it
    // is missing.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/pictures");
    QDir().mkpath(folder);
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    InstallWidgetTexts();
    TTicketRenderer::SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(17, 45, 30)); });

    TKoviChatManager manager;
    manager.SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 15, 2)); });
    const auto talk = SampleTalk(manager);
    TFontSettings settings;
    settings.SetFontDefaults(true, false);
    const TTalkFonts fonts = TTalkFonts::FromSettings(settings);

    int failed = 0;
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Russian")}) {
        Translator().SetLanguage(language);
        TTicketPrintForm form;
        form.resize(900, 720);
        TTicketRenderer renderer(form.Document(), &fonts, {tdoTimeStamps, tdoTickets});
        renderer.SetUserName(QStringLiteral("Ivan Petrov"));
        renderer.PrintTalk(*talk);
        form.show();
        form.GoHome();
        // Lets pending show and paint events run before the form is grabbed.
        QTest::qWait(150);
        const QString file = QDir(folder).filePath(QStringLiteral("print-preview-%1.png").arg(language.toLower()));
        if (form.grab().save(file)) {
            std::printf("%s\n", qPrintable(file));
        } else {
            std::fprintf(stderr, "not written: %s\n", qPrintable(file));
            ++failed;
        }
    }
    // The exit code is 1 if any picture failed to save, and 0 otherwise.
    return failed == 0 ? 0 : 1;
}
