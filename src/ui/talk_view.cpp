/*
 * Shows a talk as read-only rich text through a ticket renderer that writes straight into this
 * editor's document. Before each full render the view takes the fonts and display options of the
 * talk's word mode from the settings and passes the options on to the renderer. Append then adds
 * single items using whatever style the last render or construction chose. Both paths move the
 * caret to the end so the newest text stays in sight.
 */
#include "ui/talk_view.h"

#include "settings/settings.h"
#include "ticket/ticket_render.h"

#include <QTextCursor>

namespace {

bool IsTicketItem(TTalkItemType aType)
{
    return aType == titInTicket || aType == titOutTicket;
}

} // namespace

TTalkView::TTalkView(QWidget* parent)
    : QTextEdit(parent)
    , fRenderer(std::make_unique<TTicketRenderer>(document(), &fFonts, TTalkDisplayOptions{}))
{
    setObjectName(QStringLiteral("TalkRichEdit"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Until a talk is rendered, the view uses the soft-word style (aHardWord false).
    TakeStyle(false);
}

TTalkView::~TTalkView() = default;

const TTalkSettings& TTalkView::StyleOf(const TKoviChatSettings& aSettings, bool aHardWord)
{
    const TVisualOptions& visual = aSettings.VisualOptions();
    return aHardWord ? visual.Reuters() : visual.Bloomberg();
}

TTalkFonts TTalkView::FontsOf(const TTalkSettings& aStyle, bool aForPrint)
{
    TTalkFonts fonts = TTalkFonts::FromSettings(aForPrint ? aStyle.PrintFonts() : aStyle.TalkFonts());
    fonts.Init();
    return fonts;
}

TTalkDisplayOptions TTalkView::OptionsOf(const TTalkSettings& aStyle)
{
    TTalkDisplayOptions options;
    if (aStyle.ShowTimeStamps())
        options.Include(tdoTimeStamps);
    if (aStyle.ShowTickets())
        options.Include(tdoTickets);
    return options;
}

void TTalkView::TakeStyle(bool aHardWord)
{
    const TTalkSettings& style = StyleOf(SettingsInstance(), aHardWord);
    fFonts = FontsOf(style, false);
    fOptions = OptionsOf(style);
    // The renderer gets the same options the view keeps, so Append's ticket filter and the
    // renderer's output agree.
    fRenderer->SetOptions(fOptions);
    // the empty view and the caret take the phrase font too
    setCurrentCharFormat(fFonts.OutFont);
}

void TTalkView::Render(const TKoviChatTalk* aTalk)
{
    fRenderer->Clear();
    if (!aTalk)
        return;
    // The style is taken per talk before printing, so switching between a hard-word and a
    // soft-word talk changes fonts and options with it.
    TakeStyle(aTalk->HardWord());
    fRenderer->PrintTalkText(*aTalk);
    // Only a running talk follows the end; the transcript of a talk in any other state is not
    // scrolled here.
    if (aTalk->State() == tsTalk)
        ScrollToEnd();
}

void TTalkView::Append(const QString& aText, TTalkItemType aType, const QDateTime& aTime)
{
    // This uses the options of the last rendered talk, so ticket items are dropped when that style
    // hides tickets; titNone items are never shown.
    if (aType == titNone || (IsTicketItem(aType) && !fOptions.Contains(tdoTickets)))
        return;
    fRenderer->PrintTalkItem(aText, aType, aTime);
    ScrollToEnd();
}

void TTalkView::Clear()
{
    fRenderer->Clear();
}

void TTalkView::ScrollToEnd()
{
    // The view is read-only but still has a text cursor; putting it at End and asking for it to be
    // visible is what scrolls to the bottom.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
}
