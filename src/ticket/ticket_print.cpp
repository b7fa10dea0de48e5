/*
 * Prepares a text document for paper and sends it to a paged device or a PDF file. PaperCopy works
 * on a clone: it removes each page-break marker with the empty lines in front of it and makes the
 * next line start a page. It also turns off wrapping and sizes the page from the widest line and
 * the device's proportions. PrintRichText prints that copy, and SavePdf prints it through a PDF
 * writer into a save file committed only after every check passes.
 */
#include "ticket/ticket_print.h"

#include "ticket/ticket_render.h"

#include <QAbstractTextDocumentLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A portrait A4 page at the document's 96 pixels an inch, less 2 cm margins: narrower printouts
// are not blown up beyond it.
constexpr qreal kMinimumPageWidth = 643;
// The document margin on each side, added twice to the page width.
constexpr qreal kPageMargin = 48;

bool IsPageBreak(const QTextBlock& block)
{
    return block.text() == kPageBreakMarker;
}

// Takes out the lines from `first` to `last` with the line break that joins them to the rest.
void RemoveBlocks(QTextDocument& document, const QTextBlock& first, const QTextBlock& last)
{
    QTextCursor cursor(&document);
    const QTextBlock before = first.previous();
    const QTextBlock after = last.next();
    // With a line before the range, the cut starts at that line's end, so the break before first
    // goes and the next line stays. Without one, the cut runs to the next line's start.
    if (before.isValid()) {
        cursor.setPosition(before.position() + before.length() - 1);
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(first.position());
        cursor.setPosition(after.isValid() ? after.position() : last.position() + last.length() - 1,
                           QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

} // namespace

std::unique_ptr<QTextDocument> PaperCopy(const QTextDocument& aDocument, const QPagedPaintDevice& aDevice)
{
    std::unique_ptr<QTextDocument> copy(aDocument.clone());
    copy->setUndoRedoEnabled(false);
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    copy->setDefaultTextOption(option);

    // From the end, so that the lines not yet looked at keep their places.
    for (QTextBlock block = copy->lastBlock(); block.isValid();) {
        if (!IsPageBreak(block)) {
            block = block.previous();
            continue;
        }
        // The page-break line is the marker with the empty lines written in front of it.
        QTextBlock first = block;
        while (first.previous().isValid() && first.previous().text().isEmpty())
            first = first.previous();
        const QTextBlock before = first.previous();
        const QTextBlock after = block.next();
        // A marker at the very start or end is only removed; it does not start an empty page.
        if (before.isValid() && after.isValid()) {
            QTextBlockFormat format = after.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(after).setBlockFormat(format);
        }
        // Lines in front of the cut keep their numbers, so the scan resumes at the same line after
        // the removal; a marker right there is then handled too.
        const int beforeNumber = before.isValid() ? before.blockNumber() : -1;
        RemoveBlocks(*copy, first, block);
        block = beforeNumber < 0 ? QTextBlock() : copy->findBlockByNumber(beforeNumber);
    }

    copy->setTextWidth(-1);
    const qreal width = qMax(kMinimumPageWidth, copy->idealWidth()) + 2 * kPageMargin;
    const QRectF page = aDevice.pageLayout().paintRectPixels(aDevice.logicalDpiX()).toRectF();
    // With no usable paint rect, the A4 ratio is used. Example: an idealWidth of 700 gives a width
    // of 796 and a height of about 1126.
    const qreal ratio = page.width() > 0 ? page.height() / page.width() : 297.0 / 210.0;
    copy->setDocumentMargin(kPageMargin);
    copy->setPageSize(QSizeF(width, width * ratio));
    return copy;
}

void PrintRichText(const QTextDocument& aDocument, QPagedPaintDevice& aDevice)
{
    PaperCopy(aDocument, aDevice)->print(&aDevice);
}

void SavePdf(const QTextDocument& aDocument, const QString& aFileName, const QString& aTitle)
{
    QSaveFile file(aFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ETicketPrintError(QStringLiteral("Cannot write %1: %2").arg(aFileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(aTitle);
        writer.setCreator(QStringLiteral("KOVI Dealing"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        // The writer is destroyed before the checks below, so its output has reached the file by
        // then.
        PrintRichText(aDocument, writer);
    }
    // On any failure the save file is never committed, so the existing file stays as it was.
    if (file.error() != QFileDevice::NoError || !file.flush() || !file.commit())
        throw ETicketPrintError(QStringLiteral("Cannot write %1: %2").arg(aFileName, file.errorString()));
}
