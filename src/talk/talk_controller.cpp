/*
 * Implements abbreviation entry in a plain-text editor. A marker character appended to the text
 * opens an abbreviation, and a terminating key replaces the marker and the typed code with the
 * table's long text. eventFilter turns each key press into a virtual-key code and a
 * typed-character code, and passes both through KeyDown, which zeroes a code to swallow it.
 * fAbbrStart holds the marker's position, or -1 when no abbreviation is open. ForgetStaleMarker
 * checks that position against the document before each key, because the text can change outside
 * the controller.
 */
#include "talk/talk_controller.h"

#include "talk/abbreviations.h"
#include "ticket/ticket_values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Where the code ends: control, separator and punctuation characters; the soft hyphen counts
// as punctuation.
bool EndsCode(QChar c)
{
    // U+00AD is not in the categories below, so it needs its own test.
    if (c.unicode() == 0x00AD)
        return true;
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

TTalkController::TTalkController(QPlainTextEdit* aView, QObject* parent)
    : QObject(parent), OnBeep([] { QApplication::beep(); }), fView(aView)
{
    if (fView)
        fView->installEventFilter(this);
}

int TTalkController::Caret() const
{
    // Uses the selection start, so with a selection the caret counts as its left end.
    return fView->textCursor().selectionStart();
}

int TTalkController::TextEnd() const
{
    // characterCount includes the final paragraph separator, so an empty document gives 1 - 1 = 0.
    return int(fView->document()->characterCount()) - 1; // without the final paragraph mark
}

void TTalkController::SetCaret(int position)
{
    QTextCursor cursor = fView->textCursor();
    cursor.setPosition(position);
    fView->setTextCursor(cursor);
}

void TTalkController::Beep()
{
    if (OnBeep)
        OnBeep();
}

// The text may have changed under an open abbreviation (cleared after sending, replaced by the
// window): without its marker there is nothing open any more.
void TTalkController::ForgetStaleMarker()
{
    if (fAbbrStart < 0)
        return;
    // A null view, a position past the text, or another character at that position all mean the
    // marker is gone.
    if (!fView || fAbbrStart >= TextEnd() || fView->document()->characterAt(fAbbrStart) != QChar(AbbrMarker))
        fAbbrStart = -1;
}

void TTalkController::Cancel()
{
    ForgetStaleMarker();
    if (fAbbrStart < 0)
        return;
    // Deletes from the marker to the end of the document, so anything typed after the code goes as
    // well.
    QTextCursor cursor = fView->textCursor();
    cursor.setPosition(fAbbrStart);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    fView->setTextCursor(cursor);
    fAbbrStart = -1;
}

void TTalkController::Open()
{
    QTextCursor cursor = fView->textCursor();
    cursor.movePosition(QTextCursor::End);
    const int end = TextEnd();
    // Separates the marker from a preceding word. For example, "buy" becomes "buy " and the marker
    // lands at 4. Empty text, or text ending in whitespace, gets no space.
    if (end > 0 && !fView->document()->characterAt(end - 1).isSpace())
        cursor.insertText(QStringLiteral(" "));
    // Taken after the space is inserted, so it points at the marker itself.
    fAbbrStart = cursor.position();
    cursor.insertText(QString(QChar(AbbrMarker)));
    fView->setTextCursor(cursor);
}

bool TTalkController::Expand()
{
    const QString text = fView->toPlainText();
    qsizetype stop = fAbbrStart;
    // The scan starts on the marker and runs to the first character that ends a code, or to the
    // end of the text.
    while (stop < text.size() && !EndsCode(text.at(stop)))
        ++stop;
    const QString word = TrimBlanks(text.mid(fAbbrStart, stop - fAbbrStart));
    if (!word.startsWith(QChar(AbbrMarker)) || !fAbbreviations)
        return false;
    // The marker is dropped before the lookup, so the table is asked for the code alone.
    const TAbbreviation* abbr = fAbbreviations->Find(word.mid(1));
    if (!abbr)
        return false;
    // Replaces everything from the marker to the end of the text with the long text.
    QTextCursor cursor = fView->textCursor();
    cursor.setPosition(fAbbrStart);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.insertText(abbr->LongText());
    fView->setTextCursor(cursor);
    fAbbrStart = -1;
    return true;
}

void TTalkController::KeyDown(quint16& Key, Qt::KeyboardModifiers)
{
    if (!fView)
        return;
    ForgetStaleMarker();
    switch (Key) {
    case vkF12:
        if (AbbrOn())
            Cancel();
        else
            Open();
        Key = 0;
        return;
    case vkReturn:
    case vkSpace:
    case vkTab:
    case vkLineFeed:
        // With no abbreviation open, these keys pass through. A known code expands and the key
        // still passes, so Space then types a space after the long text. An unknown code swallows
        // the key, beeps, and leaves the abbreviation open.
        if (AbbrOn() && !Expand()) {
            Key = 0;
            Beep();
        }
        return;
    default:
        break;
    }
    if (!AbbrOn())
        return;

    const int marker = fAbbrStart;
    const int caret = Caret();
    switch (Key) {
    case vkBack:
    case vkLeft:
        // Keeps the caret after the marker. With the marker at 4 and the caret at 5, Backspace is
        // swallowed and Left is swallowed with the caret held at 5. From 6 onwards both keys pass.
        if (caret > marker + 1)
            return;
        if (Key == vkLeft)
            SetCaret(marker + 1);
        Key = 0;
        return;
    case vkPrior:
    case vkHome:
    case vkUp:
        SetCaret(marker + 1);
        Key = 0;
        return;
    case vkNext:
    case vkEnd:
    case vkDown:
        SetCaret(TextEnd());
        Key = 0;
        return;
    default:
        // Keys with the caret after the marker pass. At or before the marker, any key but Delete
        // first moves the caret to the end of the text; all of them are swallowed.
        if (caret > marker)
            return;
        if (Key != vkDelete)
            SetCaret(TextEnd());
        Key = 0;
        return;
    }
}

quint16 TTalkController::VirtualKey(const QKeyEvent& event)
{
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return quint16(key); // the same codes as the virtual keys
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return quint16(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return vkDelete;
    default: return 0;
    }
}

quint16 TTalkController::TypedChar(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    // Printable characters pass, except DEL (0x7F). Of the control characters, only Backspace,
    // Tab, LF, CR and Escape pass.
    if ((c >= 0x20 && c != 0x7F) || c == vkBack || c == vkTab || c == vkLineFeed || c == vkReturn || c == 27)
        return c;
    return 0;
}

bool TTalkController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || watched != fView || fView->isReadOnly())
        return QObject::eventFilter(watched, event);
    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    bool swallowed = false;
    if (quint16 key = VirtualKey(keyEvent)) {
        KeyDown(key, keyEvent.modifiers());
        swallowed = key == 0;
    }
    // The character follows its key, as typed characters do; a key that was refused and types
    // its own code (Backspace, Tab, Enter, Space) would only meet the same rule again.
    const quint16 typed = TypedChar(keyEvent);
    const bool sameRule = typed == vkBack || typed == vkTab || typed == vkReturn || typed == vkSpace;
    if (typed && !(swallowed && sameRule)) {
        quint16 key = typed;
        KeyDown(key, {});
        // The character pass replaces the key pass's result. For example, a letter typed with the
        // caret before the marker is moved to the end by its key pass, then passes in its
        // character pass and is typed there.
        swallowed = key == 0;
    }
    return swallowed;
}
