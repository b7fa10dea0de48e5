#pragma once
// The negotiations: active talks, newest on top, in their talk colours, with the buttons of each
// row. Not sorted or filtered: the order is the order of arrival.

#include "ui/grid_view.h"
#include "ui/talk_buttons_delegate.h"
#include "ui/talks_model.h"

class TTalksView : public TGridView {
    Q_OBJECT
public:
    explicit TTalksView(QWidget* parent = nullptr);
    TTalksModel* TalksModel() const { return fModel; }
    TTalkButtonsDelegate* Delegate() const { return fDelegate; }
    const TKoviChatTalk* FocusedTalk() const { return fModel->TalkAt(FocusedSourceRow()); }

Q_SIGNALS:
    // A row's button was clicked; the talk is named by its row's identity.
    void talkButtonClicked(const TKoviChatTalk* aTalk, TTalkButton aButton);
    // The focused row changed (null: none).
    void focusedTalkChanged(const TKoviChatTalk* aTalk);

private:
    TTalksModel* fModel;
    TTalkButtonsDelegate* fDelegate;
};
