#pragma once
// Printouts on paper and in PDF files: the document page by page, a new page at every page-break
// line, which itself never reaches the paper.

#include "diag/error.h"

#include <QString>

#include <memory>

class QPagedPaintDevice;
class QTextDocument;

KOVI_DECLARE_ERROR(ETicketPrintError, EKoviError);

// The document as it goes to paper: page-break lines taken out and the line after each starting
// a new page, lines never wrapped, and pages as wide as the widest line (at least a printed
// page's worth) in the device's proportions, so that 80-column frames stay whole.
std::unique_ptr<QTextDocument> PaperCopy(const QTextDocument& aDocument, const QPagedPaintDevice& aDevice);
void PrintRichText(const QTextDocument& aDocument, QPagedPaintDevice& aDevice);
// A PDF file of the document on A4, replacing the file whole or leaving it as it was;
// ETicketPrintError when it cannot be written.
void SavePdf(const QTextDocument& aDocument, const QString& aFileName, const QString& aTitle);
