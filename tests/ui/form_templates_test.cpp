/*
 * Tests TTemplateForm, the editor for the process-wide list of phrase templates, each a text with
 * a stored shortcut code, and EditTemplates, which runs it modally. The form works on a copy:
 * selecting a row fills the Str and Cut editors, edits flow back into Templates(), and only Ok
 * commits to TTemplateList::Instance(). The fixture swaps in three known phrases and puts the
 * saved list back when it is destroyed. A warning callback collects refusal texts, and an optional
 * owner function reports which window action already holds a key.
 */
#include "ui/form_templates.h"

#include <QAction>
#include <QApplication>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The process-wide list with three phrases, put back as it was after each test.
struct TemplateEditor : ::testing::Test {
    // saved is initialised before the constructor body runs Assign, so it captures the list as it
    // was before the test.
    std::vector<TTemplate> saved = TTemplateList::Instance().Items();
    std::vector<TTemplate> start = {{"Good morning", 0}, {"I BUY", TShortCutCode(scCtrl | 'B')}, {"NTG THERE", 0x70}};
    QStringList warnings;

    TemplateEditor() { TTemplateList::Instance().Assign(start); }
    ~TemplateEditor() override { TTemplateList::Instance().Assign(saved); }

    std::unique_ptr<TTemplateForm> Form(TTemplateForm::TShortcutOwner owner = {})
    {
        auto form = std::make_unique<TTemplateForm>(nullptr, std::move(owner));
        form->SetWarning([this](const QString& text) { warnings << text; });
        return form;
    }

    // Emits editingFinished by hand so the form handles the key as if the user had finished typing
    // it.
    static void SetKey(TTemplateForm& form, const QKeySequence& key)
    {
        form.Cut()->setKeySequence(key);
        Q_EMIT form.Cut()->editingFinished();
    }
};

TEST_F(TemplateEditor, ShowsThePhrasesAndEditsTheSelectedOne)
{
    auto form = Form();
    ASSERT_EQ(form->List()->count(), 3);
    EXPECT_EQ(form->Templates(), start);
    // No row is selected at first, so both editors and the Delete button are disabled.
    EXPECT_FALSE(form->Str()->isEnabled());
    EXPECT_FALSE(form->Cut()->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton*>("DeleteBtn")->isEnabled());

    form->List()->setCurrentRow(1);
    EXPECT_TRUE(form->Str()->isEnabled() && form->Cut()->isEnabled());
    EXPECT_EQ(form->Str()->text(), "I BUY");
    EXPECT_EQ(form->Cut()->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_B));

    // Text edits show in the list item at once; Ctrl+Shift+B is stored as scCtrl | scShift | 'B',
    // and clearing the key stores 0.
    form->Str()->setText("I BUY 5 MIO");
    EXPECT_EQ(form->List()->item(1)->text(), "I BUY 5 MIO");
    SetKey(*form, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    EXPECT_EQ(form->Templates()[1], (TTemplate{"I BUY 5 MIO", TShortCutCode(scCtrl | scShift | 'B')}));
    form->Cut()->clear();
    EXPECT_EQ(form->Templates()[1].ShortCut, 0);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(TemplateEditor, AddAppendsThePlaceholderSelectedAndDeleteEmptiesTheEdits)
{
    auto form = Form();
    // Add appends "< ... >" as row 3, selects that row and selects its text, so typing replaces
    // the placeholder.
    form->findChild<QPushButton*>("AddBtn")->click();
    ASSERT_EQ(form->List()->count(), 4);
    EXPECT_EQ(form->List()->currentRow(), 3);
    EXPECT_EQ(form->Str()->text(), "< ... >");
    EXPECT_EQ(form->Str()->selectedText(), "< ... >");

    form->List()->setCurrentRow(0);
    // Deleting row 0 moves I BUY up to row 0, and the editors are emptied and disabled.
    form->findChild<QPushButton*>("DeleteBtn")->click();
    EXPECT_EQ(form->List()->count(), 3);
    EXPECT_EQ(form->List()->item(0)->text(), "I BUY");
    EXPECT_EQ(form->Str()->text(), "");
    EXPECT_TRUE(form->Cut()->keySequence().isEmpty());
    EXPECT_FALSE(form->Str()->isEnabled());
}

TEST_F(TemplateEditor, TheListChangesOnlyOnOk)
{
    {
        auto form = Form();
        form->List()->setCurrentRow(0);
        form->Str()->setText("changed");
        form->findChild<QPushButton*>("AddBtn")->click();
        // reject drops both the edit and the added row: the global list still equals start.
        form->reject();
    }
    EXPECT_EQ(TTemplateList::Instance().Items(), start);

    // the real modal editor, ended with Ok
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TTemplateForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->List()->setCurrentRow(2);
        form->Str()->setText("NOTHING THERE");
        form->findChild<QPushButton*>("OkBtn")->click();
    });
    EXPECT_TRUE(EditTemplates());
    const std::vector<TTemplate> expected = {start[0], start[1], {"NOTHING THERE", 0x70}};
    EXPECT_EQ(TTemplateList::Instance().Items(), expected);

    // Cancel makes EditTemplates return false and leaves the list as the Ok round left it.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TTemplateForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->List()->setCurrentRow(0);
        form->Str()->setText("lost");
        form->findChild<QPushButton*>("CancelBtn")->click();
    });
    EXPECT_FALSE(EditTemplates());
    EXPECT_EQ(TTemplateList::Instance().Items(), expected);
}

TEST_F(TemplateEditor, AKeyTakenByTheWindowOrAnotherPhraseIsRefused)
{
    QWidget window;
    auto* send = new QAction("&Send phrase", &window);
    send->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    auto* phrase = new QAction("a phrase", &window);
    phrase->setProperty("koviStandardPhrase", true);
    phrase->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The owner function asks WindowShortcutOwner which action of the window holds a key.
    auto form = Form([&window](const QKeySequence& key) { return WindowShortcutOwner(&window, key); });
    form->List()->setCurrentRow(0);

    // Ctrl+S is held by the window's Send action: the warning names it without the "&", the stored
    // code stays 0 and the editor is cleared.
    SetKey(*form, QKeySequence(Qt::CTRL | Qt::Key_S));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("Send phrase")) << warnings[0].toStdString();
    EXPECT_EQ(form->Templates()[0].ShortCut, 0);
    EXPECT_TRUE(form->Cut()->keySequence().isEmpty());

    // Ctrl+B is already the shortcut of the I BUY phrase, so it is refused with a warning that
    // names that phrase.
    SetKey(*form, QKeySequence(Qt::CTRL | Qt::Key_B)); // the second phrase's
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[1].contains("I BUY")) << warnings[1].toStdString();
    EXPECT_EQ(form->Templates()[0].ShortCut, 0);

    // Ctrl+P is held only by an action marked koviStandardPhrase, which WindowShortcutOwner passes
    // over, returning "", so the key is accepted without a warning.
    SetKey(*form, QKeySequence(Qt::CTRL | Qt::Key_P)); // only a phrase action of the window has it
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_EQ(form->Templates()[0].ShortCut, TShortCutCode(scCtrl | 'P'));

    // VolumeUp has no stored code: a third warning is given, the old code stays and the editor
    // shows Ctrl+P again.
    SetKey(*form, QKeySequence(Qt::Key_VolumeUp)); // a key the store has no code for
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(form->Templates()[0].ShortCut, TShortCutCode(scCtrl | 'P'));
    EXPECT_EQ(form->Cut()->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_P));

    EXPECT_EQ(WindowShortcutOwner(&window, QKeySequence(Qt::CTRL | Qt::Key_S)), "Send phrase");
    EXPECT_EQ(WindowShortcutOwner(&window, QKeySequence(Qt::CTRL | Qt::Key_P)), "");
}

} // namespace
