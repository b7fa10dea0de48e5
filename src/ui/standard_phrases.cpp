/*
 * Turns the template list into phrase-menu items and menu actions, and cuts a chosen phrase into
 * the parts typed into the phrase box. FillStandardPhraseMenu clears the menu, builds captions
 * through StandardPhraseMenuItems, and gives each key to at most one action. StandardPhraseParts
 * stands apart from the menu code.
 */
#include "ui/standard_phrases.h"

#include <QAction>
#include <QMenu>

std::vector<TPhraseMenuItem> StandardPhraseMenuItems(const std::vector<TTemplate>& aTemplates)
{
    std::vector<TPhraseMenuItem> items;
    int numbered = 0;
    for (const TTemplate& t : aTemplates) {
        // "&" would be read as a menu accelerator; the caption shows the text as it is
        const QString shown = QString(t.Text).replace(QLatin1Char('&'), QLatin1String("&&"));
        QString caption;
        // Only keyless phrases get a number, and only the first ten of them. For example,
        // templates [no key "a", Ctrl+F1 "b", no key "c"] give "&0. a", "    b" and "&1. c"; an
        // eleventh keyless phrase is indented like a keyed one.
        if (t.ShortCut == 0 && numbered < 10)
            caption = QStringLiteral("&%1. %2").arg(numbered++).arg(shown);
        else
            caption = QStringLiteral("    ") + shown;
        items.push_back({caption, t.ShortCut, t.Text});
    }
    return items;
}

QList<TPhrasePart> StandardPhraseParts(const QString& aText)
{
    QList<TPhrasePart> parts;
    QString current;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        // Example: "a\r\nb\rc" gives {"a", Send}, {"b", Send} and {"c\n", no Send}. The line feed
        // after the first carriage return is skipped with it.
        if (c == u'\r') {
            parts.append({current, true});
            current.clear();
            if (i + 1 < aText.size() && aText[i + 1] == u'\n')
                ++i;
            continue;
        }
        current += c;
    }
    const bool endsWithBreak = aText.endsWith(QLatin1String("\r\n")) || aText.endsWith(QLatin1Char('\n'));
    // A text ending in a lone "\r" or in "\r\n" leaves current empty, so no last part is added. An
    // empty text becomes the single part {"\n", no Send}.
    if (!endsWithBreak && !aText.endsWith(QLatin1Char('\r')))
        current += QLatin1Char('\n');
    if (!current.isEmpty())
        parts.append({current, false});
    return parts;
}

void FillStandardPhraseMenu(QMenu* aMenu, const std::vector<TTemplate>& aTemplates,
                            const std::function<bool(const QKeySequence&)>& aTaken)
{
    aMenu->clear();
    QList<QKeySequence> given; // two phrases with one key would fire neither: the first keeps it
    for (const TPhraseMenuItem& item : StandardPhraseMenuItems(aTemplates)) {
        QAction* action = aMenu->addAction(item.Caption);
        action->setData(item.Text);
        action->setProperty("koviStandardPhrase", true);
        const QKeySequence key = ShortCutToKeySequence(item.ShortCut);
        // An empty aTaken counts as no window owner. Keys this program cannot map give an empty
        // sequence and no shortcut.
        if (!key.isEmpty() && !given.contains(key) && !(aTaken && aTaken(key))) {
            action->setShortcut(key);
            given.append(key);
        }
    }
}
