/*
 * Converts between Qt key sequences and stored shortcut codes, which hold a virtual-key code in
 * the low byte plus scShift, scCtrl and scAlt flags. KeyOfCode and CodeOfKey translate single keys
 * in both directions using three tables. ShortCutToKeySequence adds the modifier flags and the
 * keypad modifier, and KeySequenceToShortCut reverses this, first folding Shift-reported symbols
 * back to their keys. A code or key with no counterpart yields an empty sequence or zero.
 */
#include "ui/shortcut_code.h"

#include <array>
#include <utility>

namespace {

// Virtual-key codes that are not letters, digits or function keys, with the key Qt reports. The
// punctuation keys are those of the US layout, where their codes are defined.
constexpr std::array<std::pair<uint8_t, Qt::Key>, 26> kNamedKeys = {{
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},      {0x0D, Qt::Key_Return},     {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},   {0x22, Qt::Key_PageDown},   {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},     {0x26, Qt::Key_Up},         {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},   {0x2E, Qt::Key_Delete},     {0xBA, Qt::Key_Semicolon},
    {0xBB, Qt::Key_Equal},     {0xBC, Qt::Key_Comma},    {0xBD, Qt::Key_Minus},      {0xBE, Qt::Key_Period},
    {0xBF, Qt::Key_Slash},     {0xC0, Qt::Key_QuoteLeft}, {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash},
    {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
}};

// The numeric keypad's operators (the keypad digits are 0x60 to 0x69).
constexpr std::array<std::pair<uint8_t, Qt::Key>, 5> kKeypadKeys = {{
    {0x6A, Qt::Key_Asterisk}, {0x6B, Qt::Key_Plus}, {0x6D, Qt::Key_Minus}, {0x6E, Qt::Key_Period},
    {0x6F, Qt::Key_Slash},
}};

// With Shift held, Qt reports the shifted symbol of the US layout instead of the key itself.
constexpr std::array<std::pair<Qt::Key, Qt::Key>, 21> kShiftedSymbols = {{
    {Qt::Key_Exclam, Qt::Key_1},        {Qt::Key_At, Qt::Key_2},           {Qt::Key_NumberSign, Qt::Key_3},
    {Qt::Key_Dollar, Qt::Key_4},        {Qt::Key_Percent, Qt::Key_5},      {Qt::Key_AsciiCircum, Qt::Key_6},
    {Qt::Key_Ampersand, Qt::Key_7},     {Qt::Key_Asterisk, Qt::Key_8},     {Qt::Key_ParenLeft, Qt::Key_9},
    {Qt::Key_ParenRight, Qt::Key_0},    {Qt::Key_Colon, Qt::Key_Semicolon}, {Qt::Key_Plus, Qt::Key_Equal},
    {Qt::Key_Less, Qt::Key_Comma},      {Qt::Key_Underscore, Qt::Key_Minus}, {Qt::Key_Greater, Qt::Key_Period},
    {Qt::Key_Question, Qt::Key_Slash},  {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft}, {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
    {Qt::Key_Bar, Qt::Key_Backslash},   {Qt::Key_BraceRight, Qt::Key_BracketRight}, {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
}};

// The key of a virtual-key code, and whether it sits on the keypad; Qt::Key_unknown for none.
std::pair<Qt::Key, bool> KeyOfCode(uint8_t vk)
{
    // Ranges are checked before the tables, so letters, digits, function keys and keypad digits
    // never reach the linear searches; 0x70 to 0x87 covers the 24 function keys F1 to F24.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return {Qt::Key(vk), false}; // Qt's codes of digits and letters are their ASCII codes
    if (vk >= 0x70 && vk <= 0x87)
        return {Qt::Key(Qt::Key_F1 + (vk - 0x70)), false};
    if (vk >= 0x60 && vk <= 0x69)
        return {Qt::Key(Qt::Key_0 + (vk - 0x60)), true};
    // Keypad operators are searched before the named keys. Key_Minus, Key_Period and Key_Slash
    // appear in both tables and are told apart only by the keypad flag.
    for (const auto& [code, key] : kKeypadKeys)
        if (code == vk)
            return {key, true};
    for (const auto& [code, key] : kNamedKeys)
        if (code == vk)
            return {key, false};
    return {Qt::Key_unknown, false};
}

uint8_t CodeOfKey(Qt::Key key, bool keypad)
{
    // Keypad keys try the keypad codes first; a keypad key without one falls through to the plain
    // mappings. Key_Enter gives 0x0D, the same code as Return.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return uint8_t(0x60 + (key - Qt::Key_0));
        for (const auto& [code, k] : kKeypadKeys)
            if (k == key)
                return code;
        if (key == Qt::Key_Enter)
            return 0x0D;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return uint8_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint8_t(0x70 + (key - Qt::Key_F1));
    if (key == Qt::Key_Enter)
        return 0x0D;
    for (const auto& [code, k] : kNamedKeys)
        if (k == key)
            return code;
    // Zero means no code; KeySequenceToShortCut passes it on as no shortcut.
    return 0;
}

} // namespace

QKeySequence ShortCutToKeySequence(TShortCutCode aCode)
{
    // Only the low byte picks the key; the flags in the higher bits are read separately.
    const auto [key, keypad] = KeyOfCode(uint8_t(aCode & 0xFF));
    if (key == Qt::Key_unknown)
        return QKeySequence();
    Qt::KeyboardModifiers modifiers;
    if (aCode & scShift)
        modifiers |= Qt::ShiftModifier;
    if (aCode & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (aCode & scAlt)
        modifiers |= Qt::AltModifier;
    if (keypad)
        modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, key));
}

TShortCutCode KeySequenceToShortCut(const QKeySequence& aSequence)
{
    if (aSequence.isEmpty())
        return 0;
    // Only the first key combination of the sequence is stored; later ones are dropped.
    const QKeyCombination combination = aSequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    Qt::Key key = combination.key();
    const bool keypad = modifiers & Qt::KeypadModifier;
    // Qt reports Shift+1 as Key_Exclam, so it is turned back into Key_1 and stored as '1' with
    // scShift. Keypad keys skip this, since Key_Asterisk or Key_Plus there are keypad operators;
    // e.g. Ctrl with keypad plus gives 0x6B with scCtrl.
    if ((modifiers & Qt::ShiftModifier) && !keypad)
        for (const auto& [shifted, plain] : kShiftedSymbols)
            if (shifted == key) {
                key = plain;
                break;
            }
    const uint8_t vk = CodeOfKey(key, keypad);
    if (vk == 0)
        return 0;
    // The keypad modifier is not stored as a flag; the keypad's own virtual-key codes carry it.
    TShortCutCode code = vk;
    if (modifiers & Qt::ShiftModifier)
        code |= scShift;
    if (modifiers & Qt::ControlModifier)
        code |= scCtrl;
    if (modifiers & Qt::AltModifier)
        code |= scAlt;
    return code;
}

QString ShortCutText(TShortCutCode aCode)
{
    // NativeText renders the sequence with the platform's own names for keys and modifiers.
    return ShortCutToKeySequence(aCode).toString(QKeySequence::NativeText);
}
