#pragma once
// The editor of the standard phrases. It edits a copy: the process-wide list changes only when the
// editor ends with Ok. Its captions are Russian and stay so in every language.
//
// A shortcut that a window action already has, or that another phrase has, would make Qt see two
// claims on one key and fire neither; the editor refuses it with a warning and the window keeps
// its own key.

#include "ui/dialog_okcancel.h"
#include "ui/template_list.h"

#include <functional>
#include <vector>

class QKeySequenceEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

class TTemplateForm : public TOkCancelDialog {
    Q_OBJECT

public:
    // Names the window command that owns a key (its caption), or empty when none does.
    using TShortcutOwner = std::function<QString(const QKeySequence&)>;
    using TWarning = std::function<void(const QString& aText)>;

    explicit TTemplateForm(QWidget* parent = nullptr, TShortcutOwner aWindowShortcuts = {});

    // The phrases as edited so far, in list order.
    std::vector<TTemplate> Templates() const;
    // Ok: the edited phrases replace the list's.
    void Commit(TTemplateList& aList) const;
    // Warnings go here instead of a message box (tests).
    void SetWarning(TWarning aWarning) { fWarning = std::move(aWarning); }

    QListWidget* List() const { return fList; }
    QLineEdit* Str() const { return fStr; }
    QKeySequenceEdit* Cut() const { return fCut; }

public Q_SLOTS:
    void AddPhrase();
    void DeletePhrase();
    // The shortcut box's key becomes the selected phrase's, unless something else owns it.
    void StoreShortCut();

private:
    void SelectionChanged();
    void StoreText();
    void Warn(const QString& aText);
    // Another phrase than the one at aRow with that shortcut, or -1.
    int PhraseWithShortCut(TShortCutCode aCode, int aRow) const;

    TShortcutOwner fWindowShortcuts;
    TWarning fWarning;
    bool fLoading = false;
    QListWidget* fList;
    QLineEdit* fStr;
    QKeySequenceEdit* fCut;
    QPushButton* fAddBtn;
    QPushButton* fDeleteBtn;
};

// Shows the editor modally; on Ok the edited phrases replace the process-wide list. True on Ok.
bool EditTemplates(QWidget* parent = nullptr, TTemplateForm::TShortcutOwner aWindowShortcuts = {});

// The caption of an action under aRoot whose shortcuts include the key, or empty. Actions marked
// as standard phrases (the property "koviStandardPhrase") are not the window's own.
QString WindowShortcutOwner(const QObject* aRoot, const QKeySequence& aKey);
