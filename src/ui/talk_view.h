#pragma once
// The transcript of the current talk (`TalkRichEdit`): read-only rich text written by the ticket
// renderer with the fonts and display options of the talk's word mode (the hard-word style for
// hard-word talks, the soft-word style for the others). The whole talk is rendered when the
// talk is shown or refined; new items are appended as they arrive, and the view follows the end.

#include "core/talk.h"
#include "ticket/talk_fonts.h"

#include <QTextEdit>

#include <memory>

class TKoviChatSettings;
class TTalkSettings;
class TTicketRenderer;

class TTalkView : public QTextEdit {
    Q_OBJECT

public:
    explicit TTalkView(QWidget* parent = nullptr);
    ~TTalkView() override;

    // The style of a word mode in the settings (hard word: "Reuters", soft word: "Bloomberg").
    static const TTalkSettings& StyleOf(const TKoviChatSettings& aSettings, bool aHardWord);
    // Screen (or print) fonts and display options of that style.
    static TTalkFonts FontsOf(const TTalkSettings& aStyle, bool aForPrint);
    static TTalkDisplayOptions OptionsOf(const TTalkSettings& aStyle);

    // The talk's whole text in its style; empty for none. A running talk scrolls to the end.
    void Render(const TKoviChatTalk* aTalk);
    // One more item of the shown talk (ticket items only where the style shows them).
    void Append(const QString& aText, TTalkItemType aType, const QDateTime& aTime);
    void Clear();

    const TTalkFonts& Fonts() const { return fFonts; }
    TTalkDisplayOptions Options() const { return fOptions; }

private:
    void TakeStyle(bool aHardWord);
    void ScrollToEnd();

    TTalkFonts fFonts;
    TTalkDisplayOptions fOptions;
    std::unique_ptr<TTicketRenderer> fRenderer;
};
