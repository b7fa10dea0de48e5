#pragma once
// Keyboard shortcuts in their stored 16-bit form, as the standard phrases keep them in the settings
// store: the virtual-key code in the low byte, the modifiers in the high byte (Shift 0x2000,
// Ctrl 0x4000, Alt 0x8000), 0 for none. The stored form stays as it is so that phrases written by
// earlier versions of the program keep their keys; Qt's key sequences are made at the edge.

#include <QKeySequence>

#include <cstdint>

using TShortCutCode = uint16_t;

inline constexpr TShortCutCode scShift = 0x2000;
inline constexpr TShortCutCode scCtrl = 0x4000;
inline constexpr TShortCutCode scAlt = 0x8000;

// The key sequence of a stored code; empty for 0 and for keys this program does not know.
QKeySequence ShortCutToKeySequence(TShortCutCode aCode);
// The stored code of the first key of a sequence; 0 when it has none or the key has no code.
TShortCutCode KeySequenceToShortCut(const QKeySequence& aSequence);
// The shortcut as the dealer reads it ("Ctrl+F1"); empty for none.
QString ShortCutText(TShortCutCode aCode);
