/*
 * Enforces the phrase box's typing rules. TPhraseEdit caps the length and cleans pasted text.
 * TPhraseInput filters the box's key presses, passing them to the talk controller first and then
 * sending, breaking lines or inserting characters itself. Standard phrases are split into parts
 * and queued per talk number in fPending; TypeParts feeds them through TypeChar until the talk
 * stops accepting phrases, and DeliverPending resumes them later. Every insertion goes through
 * Insert, which checks the text against Room.
 */
#include "ui/phrase_input.h"

#include "talk/talk_controller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>

// ---- TPhraseEdit

TPhraseEdit::TPhraseEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("Phrase"));
}

int TPhraseEdit::Room() const
{
    // Typed or pasted text replaces the selection, so selected characters count as free: 895
    // characters with 10 selected leave 900 - 895 + 10 = 15.
    return kMaxPhraseLength - int(toPlainText().size()) + int(textCursor().selectedText().size());
}

void TPhraseEdit::Beep()
{
    // An OnBeep handler replaces the system beep entirely rather than adding to it.
    if (OnBeep)
        OnBeep();
    else
        QApplication::beep();
}

QString TPhraseEdit::CleanPastedText(const QString& aText)
{
    QString text = aText;
    // Pairs are handled first so a CRLF becomes one line break rather than two; e.g. "a\r\nb\tc"
    // becomes "a\nb c".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        // Lone carriage returns and the Unicode line and paragraph separators become line breaks,
        // and other C0 and C1 control characters become spaces. Each replacement is one for one,
        // so this loop never changes the length.
        if (u == u'\r' || u == 0x2028 || u == 0x2029)
            c = u'\n';
        else if ((u < 0x20 && u != u'\n') || (u >= 0x7F && u < 0xA0))
            c = u' ';
    }
    return text;
}

void TPhraseEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    const QString text = CleanPastedText(source->text());
    // Measured after cleaning, since collapsing CRLF pairs can shorten the text enough to fit.
    if (text.size() > Room()) {
        Beep(); // all or nothing: the clipboard still holds it
        return;
    }
    insertPlainText(text);
}

// ---- TPhraseInput

namespace {

bool ModifierHeld(Qt::KeyboardModifiers held)
{
    return held & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

// Keys that change nothing: the caret, the selection, copying.
bool LeavesTextAlone(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return e.matches(QKeySequence::Copy) || e.matches(QKeySequence::SelectAll);
    }
}

} // namespace

TPhraseInput::TPhraseInput(TPhraseEdit* aBox, TTalkController* aController, THooks aHooks, QObject* parent)
    : QObject(parent), fBox(aBox), fController(aController), fHooks(std::move(aHooks))
{
    // The controller's own filter is removed and its eventFilter is called from this filter
    // instead. That way it only sees keys while a phrase may be sent, and always before the Enter
    // and character handling.
    if (fController)
        aBox->removeEventFilter(fController);
    aBox->installEventFilter(this);
}

bool TPhraseInput::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the box sends events here while it is being destroyed, when comparing
    // it with the guarded pointer would cast an object that is no longer a TPhraseEdit.
    if (event->type() != QEvent::KeyPress || watched != fBox)
        return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    // While no phrase may be sent, or no hook is set to say so, keys are swallowed except caret
    // movement, Copy and Select All, which reach the box.
    if (!fHooks.CanSendPhrase || !fHooks.CanSendPhrase())
        return !LeavesTextAlone(key);
    // the abbreviations see the key and its character first
    if (fController && static_cast<QObject*>(fController.data())->eventFilter(watched, event))
        return true;
    // Enter with no Shift, Ctrl or Alt sends through the hook; with any of them a line break is
    // inserted. Either way the key goes no further.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        if (!ModifierHeld(key.modifiers())) {
            if (fHooks.SendPhrase)
                fHooks.SendPhrase();
        } else {
            Insert(QStringLiteral("\n"));
        }
        return true;
    }
    QString text = key.text();
    // Only printable text is inserted here, so the length limit and caps lock apply to it.
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
        return false; // editing keys and shortcuts: the box's own handling
    if (fHooks.CapsLock && fHooks.CapsLock())
        text = text.toUpper();
    Insert(text);
    return true;
}

bool TPhraseInput::TypeChar(QChar aChar, Qt::KeyboardModifiers aHeld)
{
    if (!fBox || !fHooks.CanSendPhrase || !fHooks.CanSendPhrase())
        return false;
    if (fController) {
        quint16 key = aChar.unicode();
        fController->KeyDown(key, {});
        // A zero key after KeyDown means the controller took the character, so nothing is inserted
        // and the character counts as handled.
        if (key == 0)
            return true;
    }
    // A carriage return stands for Enter: it sends unless a modifier is held, matching
    // eventFilter.
    if (aChar == u'\r') {
        if (ModifierHeld(aHeld))
            return Insert(QStringLiteral("\n"));
        if (fHooks.SendPhrase)
            fHooks.SendPhrase();
        return true;
    }
    if (aChar == u'\n')
        return Insert(QStringLiteral("\n"));
    if (!aChar.isPrint())
        return false;
    const bool caps = fHooks.CapsLock && fHooks.CapsLock();
    return Insert(QString(caps ? aChar.toUpper() : aChar));
}

void TPhraseInput::InsertStandardPhrase(const QString& aText)
{
    if (!fBox)
        return;
    if (!fHooks.CanSendPhrase || !fHooks.CanSendPhrase()) {
        fBox->Beep();
        return;
    }
    // behind whatever of an earlier phrase still waits for this talk
    fPending[fHooks.CurrentTalk ? fHooks.CurrentTalk() : -1] += StandardPhraseParts(aText);
    // With no current talk the parts are queued under -1. TypeParts starts at once and stops at
    // the first part the talk cannot take yet.
    TypeParts();
}

bool TPhraseInput::InsertText(const QString& aText)
{
    return fBox && Insert(aText);
}

void TPhraseInput::DeliverPending()
{
    if (!fPending.isEmpty())
        TypeParts();
}

void TPhraseInput::TypeParts()
{
    const int talk = fHooks.CurrentTalk ? fHooks.CurrentTalk() : -1;
    auto it = fPending.find(talk);
    // A part with Send ends in a carriage return typed with no modifier, which sends the phrase.
    // Once CanSendPhrase turns false the loop returns, and the rest waits for DeliverPending.
    while (it != fPending.end() && !it->isEmpty()) {
        if (!fHooks.CanSendPhrase || !fHooks.CanSendPhrase())
            return; // the phrase before is still on its way
        const TPhrasePart part = it->takeFirst();
        for (QChar c : part.Text)
            TypeChar(c);
        if (part.Send)
            TypeChar(u'\r');
        it = fPending.find(talk); // typing may have run code that changed the queue
    }
    // The talk's entry is dropped only when its list ran empty, which lets HasPending turn false;
    // an early return above leaves it queued.
    if (it != fPending.end())
        fPending.erase(it);
}

bool TPhraseInput::Insert(const QString& aText)
{
    // Checked against Room, so a selection about to be replaced counts as space.
    if (aText.size() > fBox->Room()) {
        fBox->Beep();
        return false;
    }
    fBox->insertPlainText(aText);
    return true;
}
