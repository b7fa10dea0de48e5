// The print preview offscreen: its controls by name, a read-only view without wrapping, Escape
// closing it, and two printouts sent through the print dialog to a PDF file, a page each, the
// page-break line shown in the preview but not on paper.
#include "print_qstring.h"

#include "i18n/translate.h"
#include "ticket/form_print_ticket.h"
#include "ticket/ticket_render.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QRegularExpression>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(30000) ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

// A renderer writes into the form's own document: a box line, a page break, then a second box
// line. This gives the print test two printouts separated by one break.
void TwoPrintouts(TTicketPrintForm& form)
{
    TTicketRenderer renderer(form.Document(), nullptr, {});
    renderer.SetUserName(QStringLiteral("Print Operator"));
    renderer.AddBoxLine(QStringLiteral("first printout"), QTextCharFormat());
    renderer.AddPageBreak();
    renderer.AddBoxLine(QStringLiteral("second printout"), QTextCharFormat());
}

// The form is never shown here. Every control is looked up by its object name only.
TEST(TicketPrintForm, ControlsByNameAndAReadOnlyViewWithoutWrapping)
{
    TTicketPrintForm form;
    QTextEdit* edit = form.findChild<QTextEdit*>(QStringLiteral("DealRichEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // QFontInfo reports the font actually resolved for the widget, so this checks the matched font
    // is fixed-pitch, not just the requested one.
    EXPECT_TRUE(QFontInfo(edit->font()).fixedPitch());
    ASSERT_NE(form.findChild<QAction*>(QStringLiteral("PrintAction")), nullptr);
    EXPECT_EQ(form.findChild<QAction*>(QStringLiteral("PrintAction"))->text(), "Print Ticket...");
    EXPECT_EQ(form.findChild<QAction*>(QStringLiteral("CloseAction"))->text(), "Close");
    EXPECT_NE(form.findChild<QToolButton*>(QStringLiteral("tbPrintTicket")), nullptr);
}

TEST(TicketPrintForm, EscapeClosesTheWindow)
{
    TTicketPrintForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Shift+Escape must leave the window open.
    QTest::keyClick(form.DealRichEdit(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(form.isVisible()) << "only Escape alone closes";
    QTest::keyClick(form.DealRichEdit(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST(TicketPrintForm, EachPrintoutOnItsOwnPageWithoutTheMarker)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    TTicketPrintForm form;
    form.SetPrintCaption(QStringLiteral("ZU0000000123"));
    TwoPrintouts(form);
    // After rendering, the cursor sits at the end of the text. GoHome must bring it back to
    // position 0.
    form.GoHome();
    EXPECT_EQ(form.DealRichEdit()->textCursor().position(), 0);
    EXPECT_TRUE(form.Document()->toPlainText().contains(kPageBreakMarker)) << "the preview shows the page break";

    QString jobTitle;
    int asked = 0;
    // This stub replaces the interactive dialog. It counts the calls and records the job name the
    // form put on the printer before asking. It then redirects output to a PDF file and returns
    // true, as an accepted dialog would.
    form.SetPrintDialog([&](QPrinter& printer, QWidget*) {
        ++asked;
        jobTitle = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    form.PrintAction()->trigger();
    // Both printouts go through a single dialog, so it is asked once, not once per page.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(jobTitle, "ZU0000000123");
    // The pdfinfo line "Pages:" must read exactly 2, one page per printout.
    EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
    EXPECT_FALSE(text.contains("Page Break"));
    // pdftotext separates pages with form feeds. SkipEmptyParts drops the empty piece after the
    // last one.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("first printout"));
    EXPECT_TRUE(pages[1].contains("second printout"));

    // A cancelled dialog prints nothing.
    QFile::remove(pdf);
    // Returning false stands for the user cancelling. The file was removed first, so any file that
    // exists now could only come from this print.
    form.SetPrintDialog([](QPrinter&, QWidget*) { return false; });
    form.PrintAction()->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(TicketPrintForm, TextsFollowTheLanguage)
{
    // The resource translator is set up for this test only. The final two lines free it and clear
    // the class, so later tests start without one.
    FreeTranslator();
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    TTicketPrintForm form;
    form.show();
    Translator().SetLanguage(QStringLiteral("Russian"));
    // Pending events are processed after each language switch before the action text is read.
    QApplication::processEvents();
    const QString russian = form.PrintAction()->text();
    Translator().SetLanguage(QStringLiteral("English"));
    QApplication::processEvents();
    // The Russian text is read before switching back, so the last check also proves that switching
    // back to English works.
    EXPECT_EQ(russian, QString::fromUtf8("Печать сделки..."));
    EXPECT_EQ(form.PrintAction()->text(), "Print Ticket...");
    FreeTranslator();
    TDalorTranslator::SetTranslatorClass(nullptr);
}

} // namespace
