/*
 * Builds the standard-phrase editor on the dialog's client panel and loads the process-wide list
 * into QListWidget items, each keeping its shortcut code under kShortCutRole. Selecting a row
 * loads its text and key into the edit boxes while fLoading stops the write-back. Edits go
 * straight into the current item, but a shortcut is checked against window actions and other
 * phrases before it is stored. Templates reads the items back in order and Commit hands them to
 * the list, which EditTemplates does only on Ok.
 */
#include "ui/form_templates.h"

#include "i18n/utils.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The code is stored as an int and read back with toUInt.
constexpr int kShortCutRole = Qt::UserRole;

const QString kPlaceholder = QStringLiteral("< ... >");

} // namespace

TTemplateForm::TTemplateForm(QWidget* parent, TShortcutOwner aWindowShortcuts)
    : TOkCancelDialog(parent), fWindowShortcuts(std::move(aWindowShortcuts))
{
    setObjectName(QStringLiteral("TemplateForm"));
    setWindowTitle(QStringLiteral("Стандартные фразы"));

    QWidget* client = ClientPanel();
    fList = new QListWidget(client);
    fList->setObjectName(QStringLiteral("List"));
    fStr = new QLineEdit(client);
    fStr->setObjectName(QStringLiteral("Str"));
    fCut = new QKeySequenceEdit(client);
    fCut->setObjectName(QStringLiteral("Cut"));
    fCut->setClearButtonEnabled(true);
    auto* strLabel = new QLabel(QStringLiteral("Фраза:"), client);
    strLabel->setBuddy(fStr);
    auto* cutLabel = new QLabel(QStringLiteral("&Быстрый вызов:"), client);
    cutLabel->setBuddy(fCut);

    fAddBtn = new QPushButton(QStringLiteral("Добавить"), client);
    fAddBtn->setObjectName(QStringLiteral("AddBtn"));
    fAddBtn->setToolTip(QStringLiteral("Добавить стандартную фразу"));
    fAddBtn->setAutoDefault(false);
    fDeleteBtn = new QPushButton(QStringLiteral("Удалить"), client);
    fDeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    fDeleteBtn->setToolTip(QStringLiteral("Удалить  стандартную фразу"));
    fDeleteBtn->setAutoDefault(false);
    // The base's OK (Enter presses it) and Cancel, under the names and captions of this editor.
    OkButton()->setObjectName(QStringLiteral("OkBtn"));
    OkButton()->setText(QStringLiteral("Ok"));
    CancelButton()->setObjectName(QStringLiteral("CancelBtn"));
    CancelButton()->setText(QStringLiteral("Отменить"));

    auto* edits = new QGridLayout;
    edits->addWidget(strLabel, 0, 0);
    edits->addWidget(fStr, 0, 1);
    edits->addWidget(cutLabel, 1, 0);
    edits->addWidget(fCut, 1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(fAddBtn);
    side->addWidget(fDeleteBtn);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(fList, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top, 1);
    layout->addLayout(edits);
    resize(480, 360);

    // The list widget holds copies of the texts and codes, so the shared list stays untouched
    // until Commit.
    for (const TTemplate& t : TTemplateList::Instance().Items()) {
        auto* item = new QListWidgetItem(t.Text, fList);
        item->setData(kShortCutRole, int(t.ShortCut));
    }

    connect(fList, &QListWidget::currentRowChanged, this, &TTemplateForm::SelectionChanged);
    connect(fStr, &QLineEdit::textChanged, this, &TTemplateForm::StoreText);
    connect(fCut, &QKeySequenceEdit::editingFinished, this, &TTemplateForm::StoreShortCut);
    connect(fCut, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& key) {
        if (key.isEmpty()) // the clear button: no editingFinished follows
            StoreShortCut();
    });
    connect(fAddBtn, &QPushButton::clicked, this, &TTemplateForm::AddPhrase);
    connect(fDeleteBtn, &QPushButton::clicked, this, &TTemplateForm::DeletePhrase);
    // The editor starts with nothing selected, so the edit boxes and Delete start disabled.
    fList->setCurrentRow(-1);
    SelectionChanged();
}

std::vector<TTemplate> TTemplateForm::Templates() const
{
    std::vector<TTemplate> items;
    for (int i = 0; i < fList->count(); ++i) {
        const QListWidgetItem* item = fList->item(i);
        items.push_back({item->text(), TShortCutCode(item->data(kShortCutRole).toUInt())});
    }
    return items;
}

void TTemplateForm::Commit(TTemplateList& aList) const
{
    aList.Assign(Templates());
}

void TTemplateForm::SelectionChanged()
{
    const QListWidgetItem* item = fList->currentItem();
    // While fLoading is set, the textChanged and keySequenceChanged signals caused by filling the
    // boxes reach StoreText and StoreShortCut, which return at once.
    fLoading = true;
    // The pointer converts to bool, so the boxes are disabled when no row is selected.
    fStr->setEnabled(item);
    fCut->setEnabled(item);
    fDeleteBtn->setEnabled(item);
    fStr->setText(item ? item->text() : QString());
    fCut->setKeySequence(item ? ShortCutToKeySequence(TShortCutCode(item->data(kShortCutRole).toUInt()))
                              : QKeySequence());
    fLoading = false;
}

void TTemplateForm::StoreText()
{
    if (fLoading)
        return;
    if (QListWidgetItem* item = fList->currentItem())
        item->setText(fStr->text());
}

void TTemplateForm::StoreShortCut()
{
    QListWidgetItem* item = fList->currentItem();
    if (fLoading || !item)
        return;
    const TShortCutCode old = TShortCutCode(item->data(kShortCutRole).toUInt());
    const QKeySequence key = fCut->keySequence();
    const TShortCutCode code = KeySequenceToShortCut(key);
    QString refusal;
    // The key was pressed but cannot be turned into a phrase shortcut code.
    if (!key.isEmpty() && code == 0) {
        refusal = QStringLiteral("Клавишу %1 нельзя назначить стандартной фразе.")
                      .arg(key.toString(QKeySequence::NativeText));
    } else if (code != 0) {
        // The code is converted back to a key sequence so that the window check compares the same
        // form the phrase will carry.
        const QKeySequence normal = ShortCutToKeySequence(code);
        const QString owner = fWindowShortcuts ? fWindowShortcuts(normal) : QString();
        // Passing the current row leaves that row out, so entering a phrase's own key again is not
        // treated as a clash.
        const int other = PhraseWithShortCut(code, fList->currentRow());
        // A window command is checked first; when both a command and a phrase claim the key, the
        // command is named.
        if (!owner.isEmpty())
            refusal = QStringLiteral("Сочетание %1 уже назначено команде \"%2\".")
                          .arg(ShortCutText(code), owner);
        else if (other >= 0)
            refusal = QStringLiteral("Сочетание %1 уже назначено фразе \"%2\".")
                          .arg(ShortCutText(code), fList->item(other)->text());
    }
    if (!refusal.isEmpty()) {
        // The old key is put back under fLoading so that restoring it does not store it again.
        fLoading = true;
        fCut->setKeySequence(ShortCutToKeySequence(old));
        fLoading = false;
        Warn(refusal);
        return;
    }
    // An empty key gives code 0, which removes the phrase's shortcut.
    item->setData(kShortCutRole, int(code));
}

int TTemplateForm::PhraseWithShortCut(TShortCutCode aCode, int aRow) const
{
    // Callers pass only a non-zero code, so phrases without a shortcut never match.
    for (int i = 0; i < fList->count(); ++i)
        if (i != aRow && fList->item(i)->data(kShortCutRole).toUInt() == aCode)
            return i;
    return -1;
}

void TTemplateForm::AddPhrase()
{
    // Setting the current item runs SelectionChanged, which loads the placeholder into the text
    // box. Selecting all of it means the first keystroke replaces it.
    auto* item = new QListWidgetItem(kPlaceholder, fList);
    item->setData(kShortCutRole, 0);
    fList->setCurrentItem(item);
    fStr->setFocus();
    fStr->selectAll();
}

void TTemplateForm::DeletePhrase()
{
    const int row = fList->currentRow();
    if (row < 0)
        return;
    // takeItem detaches the item from the list and delete frees it.
    delete fList->takeItem(row);
    fList->setCurrentRow(-1);
    // It is called directly so the boxes are emptied and disabled even when no row change is
    // signalled.
    SelectionChanged();
}

void TTemplateForm::Warn(const QString& aText)
{
    // Tests install fWarning; otherwise a modal warning box opens under the dialog's own title.
    if (fWarning)
        fWarning(aText);
    else
        CreateMsgBox(QMessageBox::Warning, windowTitle(), aText, this)->exec();
}

bool EditTemplates(QWidget* parent, TTemplateForm::TShortcutOwner aWindowShortcuts)
{
    // On the heap: the window it belongs to may go while it is open.
    QPointer<TTemplateForm> form = new TTemplateForm(parent, std::move(aWindowShortcuts));
    // If the parent is destroyed during exec, the form goes with it and the QPointer becomes null,
    // so nothing is committed.
    const int result = form->exec();
    if (!form)
        return false;
    // Commit runs before delete because Templates reads the list widget.
    if (result == QDialog::Accepted)
        form->Commit(TTemplateList::Instance());
    delete form;
    return result == QDialog::Accepted;
}

QString WindowShortcutOwner(const QObject* aRoot, const QKeySequence& aKey)
{
    if (!aRoot || aKey.isEmpty())
        return QString();
    // findChildren searches recursively and the first matching action wins; ampersand marks are
    // stripped, so "&Send" is returned as "Send".
    for (const QAction* action : aRoot->findChildren<QAction*>()) {
        // Actions marked as phrases are skipped, so a phrase's own key is not reported as a window
        // command.
        if (action->property("koviStandardPhrase").toBool())
            continue;
        for (const QKeySequence& shortcut : action->shortcuts())
            if (shortcut.matches(aKey) == QKeySequence::ExactMatch)
                return action->text().remove(QLatin1Char('&'));
    }
    return QString();
}
