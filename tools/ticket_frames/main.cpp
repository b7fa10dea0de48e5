// KoviTicketFrames: the ticket editor with one deal type, alone in a window, editable as in a
// talk where the dealer holds the word. For trying a frame by hand and for its picture.
//
//   KoviTicketFrames [--deal FX|FXSWAP|IBL|SPOT|REPO] [--language English|Russian] [--filled]
//                    [--picture FILE.png]
#include "sample_tickets.h"

#include "i18n/translate.h"
#include "ticket/frame_ticket.h"
#include "ticket/ticket.h"
#include "ticket/ticket_security_lookup.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The side of a talk in which the dealer holds the word and nothing is confirmed yet.
class TViewerHolder final : public ITicketHolder {
public:
    void SetTicketIsChanging(bool) override {}
    bool IsTicketReadOnly() override { return false; }
    TConfirmationStatus GetConfirmationStatus() override { return {}; }
    bool GetHasWord() override { return true; }
    bool CanEditDetails() override { return true; }
    bool CanEditCpDetails() override { return true; }
    bool CanEditPrivateComment() override { return true; }
    bool IsDetails1Required() override { return false; }
};

class TViewerRequisites final : public IOwnRequisites {
public:
    QString Requisites() const override { return QStringLiteral("40702810900000001234"); }
    QString Requisites2() const override { return QStringLiteral("DEPO 77"); }
    QString LocalComment() const override { return QString(); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KoviTicketFrames"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("One ticket frame on its own."));
    parser.addHelpOption();
    const QCommandLineOption deal(QStringLiteral("deal"), QStringLiteral("Deal type code."), QStringLiteral("code"),
                                  QStringLiteral("FX"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("English or Russian."),
                                      QStringLiteral("language"), QStringLiteral("English"));
    const QCommandLineOption filled(QStringLiteral("filled"), QStringLiteral("Load the worked example."));
    const QCommandLineOption picture(QStringLiteral("picture"), QStringLiteral("Save a picture and quit."),
                                     QStringLiteral("file"));
    parser.addOptions({deal, language, filled, picture});
    parser.process(app);

    const bool russian = parser.value(language).compare(QLatin1String("Russian"), Qt::CaseInsensitive) == 0;
    QLocale::setDefault(russian ? QLocale(QLocale::Russian, QLocale::Russia)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    Translator().SetLanguage(russian ? QStringLiteral("Russian") : QStringLiteral("English"));
    SetTicketSecuritiesModel(NewSampleSecurities(&app));

    const TDealType dealType = DealTypeFromCode(parser.value(deal));
    const TViewerRequisites requisites;
    TKoviChatTicket ticket(true, &requisites);
    TViewerHolder holder;

    QWidget window;
    window.setWindowTitle(QStringLiteral("KOVI Dealing: ") + DealTypeCaption(dealType));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TTicketFrame(&window);
    layout->addWidget(frame);
    frame->Init();
    if (parser.isSet(filled)) {
        ticket.SetAsJson(SampleTicketJson(dealType));
        frame->SetTicket(&ticket, &holder);
    } else {
        // As the dealer picks the type: the frame takes the working copies and its defaults.
        frame->SetTicket(&ticket, &holder);
        auto* box = frame->findChild<QComboBox*>(QStringLiteral("DealTypeComboBox"));
        box->setCurrentIndex(box->findData(int(dealType)));
        Q_EMIT box->activated(box->currentIndex());
    }

    // Tall enough that the whole deal-type frame shows without scrolling.
    int height = 0;
    for (const char* part : {"FormHeadPanel", "BottomPanel"})
        height += frame->findChild<QWidget*>(QLatin1String(part))->sizeHint().height();
    height += frame->CurrentTypeFrame() ? frame->CurrentTypeFrame()->sizeHint().height() : 300;
    window.resize(frame->width(), std::max(300, height + 12));

    if (parser.isSet(picture)) {
        window.show();
        QApplication::processEvents();
        if (!window.grab().save(parser.value(picture))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value(picture)));
            return 1;
        }
        return 0;
    }
    window.show();
    return app.exec();
}
