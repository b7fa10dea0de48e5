#pragma once
// The phrase box's abbreviation input: F12 (or a typed "{") opens an abbreviation with a marker,
// the dealer types the code, and Space, Enter or Tab replace marker and code with the long text.
// The controller sees the box's key presses through an event filter and handles each one twice
// over, as the key (its virtual-key code) and as the typed character, as the rules are written
// for both; KeyDown is also public for the window's abbreviation action (F12).

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QPlainTextEdit;
class TAbbreviations;

// Inserted where an abbreviation starts; it stays in the text while the code is typed.
inline constexpr char16_t AbbrMarker = u'n';

// Virtual-key codes the rules compare with.
enum : quint16 {
    vkBack = 8,
    vkTab = 9,
    vkLineFeed = 10,
    vkReturn = 13,
    vkSpace = 32,
    vkPrior = 33,
    vkNext = 34,
    vkEnd = 35,
    vkHome = 36,
    vkLeft = 37,
    vkUp = 38,
    vkDown = 40,
    vkDelete = 46,
    vkF12 = 123,
};

class TTalkController : public QObject {
    Q_OBJECT
public:
    // Watches aView's key presses (not owned) while it is writable.
    explicit TTalkController(QPlainTextEdit* aView, QObject* parent = nullptr);

    // The table to expand from; not owned, only read. Null expands nothing.
    const TAbbreviations* Abbreviations() const { return fAbbreviations; }
    void SetAbbreviations(const TAbbreviations* Value) { fAbbreviations = Value; }

    bool AbbrOn() const { return fAbbrStart >= 0; }
    // Deletes the open abbreviation (marker to end of text).
    void Cancel();
    // Key: a virtual-key code or a typed character's code; set to 0 to swallow it.
    void KeyDown(quint16& Key, Qt::KeyboardModifiers Shift);

    // The warning sound of an unknown code; the system beep unless replaced.
    std::function<void()> OnBeep;

    // The virtual-key code of a key event, 0 for keys the rules never meet as keys.
    static quint16 VirtualKey(const QKeyEvent& event);
    // The code of the character a key event types, 0 when it types none.
    static quint16 TypedChar(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open();
    bool Expand();
    void ForgetStaleMarker();
    int Caret() const;
    int TextEnd() const;
    void SetCaret(int position);
    void Beep();

    QPointer<QPlainTextEdit> fView;
    int fAbbrStart = -1;
    const TAbbreviations* fAbbreviations = nullptr;
};
