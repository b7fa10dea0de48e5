/*
 * Builds a print window around a read-only, unwrapped, fixed-pitch text view whose document others
 * fill through Document(), with a top tool bar holding the print action and a window-wide Close
 * action. Printing asks a replaceable dialog callback (fPrintDialog) for the printer, then hands
 * the document to PrintRichText. A thrown print error or a printer error state ends in an error
 * message. ShowModal runs a local event loop that closeEvent ends through fOnClosed, so the call
 * returns only after an accepted close. Escape with no modifier triggers Close, both on the window
 * and, through an event filter, inside the text view.
 */
#include "ticket/form_print_ticket.h"

#include "i18n/utils.h"
#include "i18n/widget_texts.h"
#include "ticket/talk_fonts.h"
#include "ticket/ticket_print.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

bool RunPrintDialog(QPrinter& printer, QWidget* parent)
{
    // The dialog writes the chosen printer and page settings into `printer`, which the caller then
    // prints on; a rejected dialog leaves nothing to print.
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

TTicketPrintForm::TTicketPrintForm(QWidget* parent)
    : TBaseForm(parent), fDealRichEdit(new QTextEdit(this)), fPrintToolBar(new QToolBar(this)),
      fPrintAction(new QAction(QStringLiteral("Print Ticket..."), this)),
      fCloseAction(new QAction(QStringLiteral("Close"), this)), fPrintDialog(RunPrintDialog)
{
    setWindowTitle(QStringLiteral("Print Ticket"));
    fDealRichEdit->setObjectName(QStringLiteral("DealRichEdit"));
    fDealRichEdit->setReadOnly(true);
    fDealRichEdit->setLineWrapMode(QTextEdit::NoWrap);
    fDealRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fDealRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fDealRichEdit->setUndoRedoEnabled(false);
    // Together with NoWrap, a fixed-pitch font keeps text that is aligned in columns in its
    // columns.
    fDealRichEdit->setFont(FixedPitchFont(QStringLiteral("Consolas")));
    setCentralWidget(fDealRichEdit);

    fPrintToolBar->setObjectName(QStringLiteral("PrintToolBar"));
    fPrintToolBar->setMovable(false);
    fPrintToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, fPrintToolBar);
    fPrintAction->setObjectName(QStringLiteral("PrintAction"));
    fPrintAction->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    fCloseAction->setObjectName(QStringLiteral("CloseAction"));
    fPrintToolBar->addAction(fPrintAction);
    if (QWidget* button = fPrintToolBar->widgetForAction(fPrintAction))
        button->setObjectName(QStringLiteral("tbPrintTicket"));
    // Close is added to the window rather than the tool bar, so it gets no button; Escape reaches
    // it through keyPressEvent.
    addAction(fCloseAction);
    connect(fPrintAction, &QAction::triggered, this, &TTicketPrintForm::PrintActionExecute);
    connect(fCloseAction, &QAction::triggered, this, &TTicketPrintForm::CloseActionExecute);

    // Without this filter, Escape pressed while the text view has focus would not reach the
    // window's key handler (see eventFilter).
    fDealRichEdit->installEventFilter(this);
    resize(820, 640);
    // The texts at once: the form is filled and printed before it is ever shown.
    InstallWidgetTexts();
    EnsureLoaded();
}

QTextDocument* TTicketPrintForm::Document() const
{
    return fDealRichEdit->document();
}

void TTicketPrintForm::GoHome()
{
    QTextCursor cursor = fDealRichEdit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    fDealRichEdit->setTextCursor(cursor);
    fDealRichEdit->horizontalScrollBar()->setValue(0);
    fDealRichEdit->verticalScrollBar()->setValue(0);
}

int TTicketPrintForm::ShowModal()
{
    QEventLoop loop;
    // The lambda holds the local loop by reference, so it is cleared again as soon as the loop
    // returns; a later close must not reach a loop that no longer exists.
    fOnClosed = [&loop] { loop.quit(); };
    setWindowModality(Qt::ApplicationModal);
    show();
    loop.exec();
    fOnClosed = nullptr;
    // Always Rejected: the form has no accepting path, so a caller cannot tell how the window was
    // closed.
    return QDialog::Rejected;
}

void TTicketPrintForm::PrintActionExecute()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(fPrintCaption);
    // A missing callback counts as a cancelled dialog, and nothing is printed.
    if (!fPrintDialog || !fPrintDialog(printer, this))
        return;
    try {
        PrintRichText(*Document(), printer);
    } catch (const ETicketPrintError& e) {
        // The print error's message is shown under the window title, and the printer-state check
        // below is skipped.
        ShowErrorMsg(windowTitle(), e.Message());
        return;
    }
    // Printing can finish without throwing while the printer still reports Error, so the state is
    // checked afterwards.
    if (printer.printerState() == QPrinter::Error)
        ShowErrorMsg(windowTitle(), QStringLiteral("The printer reported an error."));
}

void TTicketPrintForm::CloseActionExecute()
{
    close();
}

void TTicketPrintForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape goes through the same action as the Close command, so both paths end in one
        // place.
        fCloseAction->trigger();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

bool TTicketPrintForm::eventFilter(QObject* watched, QEvent* event)
{
    // The text view keeps the keys it knows; Escape reaches the window's handler all the same.
    if (watched == fDealRichEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Handed to keyPressEvent, which triggers Close; returning true keeps the text view
            // from handling the key as well.
            keyPressEvent(key);
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TTicketPrintForm::closeEvent(QCloseEvent* event)
{
    // The base handler decides whether the close is accepted; only an accepted close ends
    // ShowModal's loop.
    TBaseForm::closeEvent(event);
    if (event->isAccepted() && fOnClosed)
        fOnClosed();
}
