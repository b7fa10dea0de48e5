#include "ticket/ticket_combo_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace {

bool IsCodeLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || c == u'/';
}

// Pasted codes are taken in upper case; anything but Latin letters and "/" refuses the paste.
class TCodeValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        for (QChar& c : input) {
            if (c >= u'a' && c <= u'z')
                c = c.toUpper();
            if (!IsCodeLetter(c))
                return Invalid;
        }
        return Acceptable;
    }
};

} // namespace

TTicketComboBox::TTicketComboBox(TKind Kind, QWidget* parent) : QComboBox(parent), fKind(Kind)
{
    if (Kind == kFixedList) {
        connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0)
                fUnshownValue.clear();
            Q_EMIT ValueChanged();
        });
    } else {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        // A dealer types the whole code; an inline completion would change what he typed.
        setCompleter(nullptr);
        if (Kind == kCodes)
            setValidator(new TCodeValidator(this));
        lineEdit()->installEventFilter(this);
        connect(this, &QComboBox::currentTextChanged, this, &TTicketComboBox::ValueChanged);
        connect(lineEdit(), &QLineEdit::textEdited, this, &TTicketComboBox::EditingStarted);
    }
    // An editable box also reports "activated" when the dealer merely leaves it with a text that
    // names an item; only a pick that changed the text is an edit.
    connect(this, &QComboBox::activated, this, [this] {
        if (fKind == kFixedList || currentText() != fTextAtFocusIn)
            Q_EMIT EditingStarted();
    });
}

void TTicketComboBox::AddItem(const QString& Text, int Object)
{
    addItem(Text, Object);
    if (fKind == kFixedList)
        setCurrentIndex(-1);
}

QString TTicketComboBox::Text() const
{
    if (fKind == kFixedList && currentIndex() < 0)
        return fUnshownValue;
    return currentText();
}

void TTicketComboBox::SetText(const QString& Value)
{
    if (fKind != kFixedList) {
        setCurrentIndex(-1);
        setEditText(Value);
        return;
    }
    const int index = findText(Value);
    setCurrentIndex(index);
    fUnshownValue = index < 0 ? Value.trimmed() : QString();
}

int TTicketComboBox::SelectedObject() const
{
    return currentIndex() < 0 ? 0 : currentData().toInt();
}

bool TTicketComboBox::HasSelection() const
{
    return fKind == kFixedList ? currentIndex() >= 0 : !currentText().trimmed().isEmpty();
}

void TTicketComboBox::SelectObject(int Object)
{
    setCurrentIndex(Object == 0 ? -1 : findData(Object));
    fUnshownValue.clear();
}

void TTicketComboBox::ClearValue()
{
    if (fKind == kFixedList)
        setCurrentIndex(-1);
    else
        SetText(QString());
    fUnshownValue.clear();
}

bool TTicketComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::FocusIn)
        fTextAtFocusIn = currentText();
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && fKind == kCodes) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        const bool printable = typed.size() == 1 && typed.at(0).unicode() >= 32 && typed.at(0).unicode() != 127 &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (printable) {
            const QChar c = typed.at(0).unicode() < 128 ? typed.at(0).toUpper() : typed.at(0);
            if (IsCodeLetter(c) && !lineEdit()->isReadOnly())
                lineEdit()->insert(QString(c));
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TTicketComboBox::focusInEvent(QFocusEvent* event)
{
    // The box hands its focus to the line edit directly, past any event filter.
    fTextAtFocusIn = currentText();
    QComboBox::focusInEvent(event);
}

void TTicketComboBox::keyPressEvent(QKeyEvent* event)
{
    // A side or base list clears with Delete, so "nothing selected" is a state the keyboard reaches.
    if (fKind == kFixedList && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        currentIndex() >= 0) {
        setCurrentIndex(-1);
        Q_EMIT EditingStarted();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
