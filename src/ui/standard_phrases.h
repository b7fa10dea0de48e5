#pragma once
// The standard phrases as the phrase box offers them: the items of its pop-up menu, and how a
// chosen phrase is typed into the box.
//
// A chosen phrase is delivered character by character, as if the dealer typed it, so that the
// box's rules apply (abbreviations, caps lock, Enter). A carriage return in it (alone or before a
// line feed) is an Enter that sends what was typed so far; the text after it waits until the talk
// may send again (the phrase before it is still on its way), then is typed in turn, so no part of
// the phrase is lost. A line feed alone is a line break inside the phrase. A phrase ending in
// neither gets a line feed.

#include "ui/template_list.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QKeySequence;
class QMenu;

struct TPhraseMenuItem {
    QString Caption; // menu caption: "&0. text" for the first ten phrases without a key, else "    text"
    TShortCutCode ShortCut = 0;
    QString Text;    // the phrase itself, never read back from the caption
};

std::vector<TPhraseMenuItem> StandardPhraseMenuItems(const std::vector<TTemplate>& aTemplates);

// One stretch of a phrase to type: its characters, then an Enter (Send) or nothing.
struct TPhrasePart {
    QString Text;
    bool Send = false;

    bool operator==(const TPhrasePart&) const = default;
};
// The phrase cut after each carriage return (a line feed right after it belongs to it); those parts
// end with an Enter. The text after the last one, with a line feed appended when the phrase ends
// in neither, is a last part without one.
QList<TPhrasePart> StandardPhraseParts(const QString& aText);

// The menu's actions for the phrases, each carrying its phrase in its data and marked with the
// property "koviStandardPhrase"; a shortcut that a window action owns (aTaken), or that an earlier
// phrase has, is left off so the key keeps working for its owner.
void FillStandardPhraseMenu(QMenu* aMenu, const std::vector<TTemplate>& aTemplates,
                            const std::function<bool(const QKeySequence&)>& aTaken);
