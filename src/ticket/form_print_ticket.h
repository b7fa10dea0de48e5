#pragma once
// The print preview: a printout in a read-only, fixed-pitch text view without wrapping, a tool bar
// with its print button, and printing page by page through the print dialog. Page-break lines
// show here and are left out on paper.

#include "ui/form_base.h"

#include <functional>

class QAction;
class QPrinter;
class QTextDocument;
class QTextEdit;
class QToolBar;

class TTicketPrintForm : public TBaseForm {
    Q_OBJECT

public:
    explicit TTicketPrintForm(QWidget* parent = nullptr);

    // The document the renderer writes into.
    QTextDocument* Document() const;
    QTextEdit* DealRichEdit() const { return fDealRichEdit; }
    QAction* PrintAction() const { return fPrintAction; }
    QAction* CloseAction() const { return fCloseAction; }

    // The print job's title.
    const QString& PrintCaption() const { return fPrintCaption; }
    void SetPrintCaption(const QString& aCaption) { fPrintCaption = aCaption; }

    // Asks for the printer; true to print. The print dialog unless a test puts its own here.
    using TPrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;
    void SetPrintDialog(TPrintDialog aDialog) { fPrintDialog = std::move(aDialog); }

    // The caret to the start, nothing selected, the view scrolled to the top.
    void GoHome();
    // Shows the window modally and returns once it is closed: QDialog::Rejected after Close.
    int ShowModal();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PrintActionExecute();
    void CloseActionExecute();

    QTextEdit* fDealRichEdit;
    QToolBar* fPrintToolBar;
    QAction* fPrintAction;
    QAction* fCloseAction;
    QString fPrintCaption;
    TPrintDialog fPrintDialog;
    std::function<void()> fOnClosed;
};
