/*
 * Lets the dealer choose the counterparty firms for a talk. With one current firm it shows that
 * firm's code and name; Add Contact switches to a multi mode where an editable combo of online
 * firms feeds a flow of bold labels, each a chosen firm that a click removes. fChosen holds the
 * chosen firm ids in order and is what GetCpFirm reads; changes to it are announced through
 * ContactsChanged. The combo stays last in the flow and labels go in before it. Init must run
 * first, since the firm list and lookups go through the manager it supplies.
 */
#include "ui/frame_cpfirm.h"

#include "core/manager.h"
#include "i18n/translate.h"
#include "ui/kit/flow_layout.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

namespace {

// The firm an item or an entry stands for, kept as the firm's id.
constexpr const char* kFirmIdProperty = "koviFirmId";

} // namespace

TCpFirmFrame::TCpFirmFrame(QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("CpFirmFrame"));
    fFirmId = new QLabel(this);
    fFirmId->setObjectName(QStringLiteral("FirmId"));
    QFont bold = fFirmId->font();
    bold.setBold(true);
    fFirmId->setFont(bold);
    fFirmName = new QLabel(this);
    fFirmName->setObjectName(QStringLiteral("FirmName"));
    fAddButton = new QToolButton(this);
    fAddButton->setObjectName(QStringLiteral("AddButton"));
    fAddButton->setText(QStringLiteral("Add Contact"));
    fAddButton->setToolTip(QStringLiteral("Add multiple contacts"));
    connect(fAddButton, &QToolButton::clicked, this, &TCpFirmFrame::AppendContact);

    fFirmPanel = new QWidget(this);
    fFirmPanel->setObjectName(QStringLiteral("FirmPanel"));
    fFlow = new TFlowLayout(fFirmPanel);
    fFirmComboBox = new QComboBox(fFirmPanel);
    fFirmComboBox->setObjectName(QStringLiteral("FirmComboBox"));
    fFirmComboBox->setMaxVisibleItems(30);
    fFirmComboBox->setEditable(true); // typing filters the list; only its entries can be chosen
    // NoInsert keeps typed text from ever becoming an entry of its own.
    fFirmComboBox->setInsertPolicy(QComboBox::NoInsert);
    // MatchContains lets any part of an entry's code or name match what is typed.
    fFirmComboBox->completer()->setFilterMode(Qt::MatchContains);
    fFirmComboBox->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // as wide as 24 characters, not as the longest name: the drop-down widens for the names
    fFirmComboBox->setMinimumContentsLength(24);
    fFirmComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fFlow->addWidget(fFirmComboBox);
    fFirmPanel->hide();
    // activated is used because it fires only on the user's choice, so the setCurrentIndex(-1)
    // resets below do not call FirmChosen again.
    connect(fFirmComboBox, qOverload<int>(&QComboBox::activated), this, &TCpFirmFrame::FirmChosen);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fFirmId);
    layout->addWidget(fFirmName, 1);
    layout->addWidget(fAddButton);
    layout->addWidget(fFirmPanel, 1);
}

void TCpFirmFrame::Init(TKoviChatManager* aChatManager, TKoviChatFirm* aCurrent)
{
    fChatManager = aChatManager;
    // With no current firm the id is empty, and the frame opens straight in multi mode with an
    // empty choice.
    fCurrent = aCurrent ? aCurrent->FirmID() : QString();
    if (!aCurrent) {
        AppendContact();
        return;
    }
    // In single mode fChosen is exactly the current firm.
    fChosen = {fCurrent};
    fFirmId->setText(aCurrent->FirmCode() + QLatin1Char(' '));
    fFirmName->setText(QStringLiteral("(%1)").arg(aCurrent->FirmName()));
    Q_EMIT ContactsChanged();
}

TKoviChatFirm* TCpFirmFrame::GetCpFirm(int aIndex) const
{
    // aIndex must lie within fChosen. The result is null without a manager or when the firm is no
    // longer found.
    return fChatManager ? fChatManager->FindFirm(fChosen.at(aIndex)) : nullptr;
}

void TCpFirmFrame::AppendContact()
{
    // The switch happens only once; later calls only move the focus.
    if (!fMultiMode) {
        fMultiMode = true;
        FillFirmList();
        fFirmPanel->show();
        if (!fCurrent.isEmpty()) {
            // The current firm is added again through AddFirm. Since fMultiMode is already true,
            // it gets a label as the first choice.
            fChosen.clear();
            AddFirm(fChatManager ? fChatManager->FindFirm(fCurrent) : nullptr);
        }
        fAddButton->hide();
        fFirmId->hide();
        fFirmName->hide();
    }
    if (window()->isVisible())
        fFirmComboBox->setFocus();
    else
        fFirmComboBox->setFocus(Qt::OtherFocusReason); // becomes the dialog's focus when it shows
}

QString TCpFirmFrame::FirmEntryText(const TKoviChatFirm& aFirm, const QFontMetrics& aMetrics, int aColumnWidth)
{
    QString code = aFirm.FirmCode();
    // Pads the code with spaces until its pixel width reaches aColumnWidth so that the names line
    // up; a code already that wide gets only the single separating space.
    while (aMetrics.horizontalAdvance(code) < aColumnWidth)
        code += QLatin1Char(' ');
    return code + QLatin1Char(' ') + aFirm.FirmName();
}

void TCpFirmFrame::FillFirmList()
{
    fFirmComboBox->clear();
    if (!fChatManager)
        return;
    std::vector<TKoviChatFirm*> online;
    TKoviChatFirmList& firms = fChatManager->FirmsList();
    // Only online firms are offered.
    for (int i = 0; i < firms.Count(); ++i)
        if (TKoviChatFirm* firm = firms.Find(i); firm && firm->Online())
            online.push_back(firm);
    std::sort(online.begin(), online.end(), [](const TKoviChatFirm* a, const TKoviChatFirm* b) {
        return a->FirmCode().compare(b->FirmCode(), Qt::CaseInsensitive) < 0;
    });
    const QFontMetrics metrics(fFirmComboBox->font());
    for (const TKoviChatFirm* firm : online)
        fFirmComboBox->addItem(FirmEntryText(*firm, metrics), firm->FirmID());
    // No entry is preselected and the line starts empty.
    fFirmComboBox->setCurrentIndex(-1);
    fFirmComboBox->clearEditText();
}

void TCpFirmFrame::FirmChosen(int aIndex)
{
    const QString id = fFirmComboBox->itemData(aIndex).toString();
    // A firm that has disappeared since the list was filled is ignored.
    TKoviChatFirm* firm = fChatManager ? fChatManager->FindFirm(id) : nullptr;
    if (firm)
        AddFirm(firm);
    fFirmComboBox->setCurrentIndex(-1);
    fFirmComboBox->clearEditText();
    // A firm taken from the typed-text completions: the completer writes its entry into the line
    // after this, so the line is emptied again once it has, ready for the next code.
    QMetaObject::invokeMethod(
        fFirmComboBox,
        [box = fFirmComboBox] {
            box->setCurrentIndex(-1);
            box->clearEditText();
        },
        Qt::QueuedConnection);
}

QLabel* TCpFirmFrame::ItemOf(const TKoviChatFirm* aFirm) const
{
    for (QLabel* item : FirmItems())
        if (item->property(kFirmIdProperty).toString() == aFirm->FirmID())
            return item;
    return nullptr;
}

QList<QLabel*> TCpFirmFrame::FirmItems() const
{
    QList<QLabel*> items;
    for (int i = 0; i < fFlow->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(fFlow->itemAt(i)->widget()))
            items.append(label);
    return items;
}

void TCpFirmFrame::AddFirm(TKoviChatFirm* aFirm)
{
    if (!aFirm)
        return;
    // An id is never added to fChosen twice.
    if (!fChosen.contains(aFirm->FirmID()))
        fChosen.append(aFirm->FirmID());
    // In single mode there is no flow to show it in, so no label is made.
    if (!fMultiMode) {
        Q_EMIT ContactsChanged();
        return;
    }
    QLabel* item = ItemOf(aFirm);
    if (item) {
        // already there: it moves to just before the firm list
        for (int i = 0; i < fFlow->count(); ++i)
            if (fFlow->itemAt(i)->widget() == item) {
                // Deleting the layout item frees only its wrapper; the label itself is inserted
                // again below.
                delete fFlow->takeAt(i);
                break;
            }
    } else {
        item = new QLabel(aFirm->FirmCode() + QStringLiteral(", "), fFirmPanel);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        item->setToolTip(aFirm->FirmName() + QStringLiteral("\r\n") +
                         Translator().Translate(QStringLiteral("TCpFirmFrame"), QStringLiteral("ItemHint"),
                                                QStringLiteral("(click to exclude the contact from the list)")));
        item->setCursor(Qt::PointingHandCursor);
        item->setProperty(kFirmIdProperty, aFirm->FirmID());
        // The label is given the combo's height so that labels and combo sit evenly in a flow row.
        item->setMinimumHeight(fFirmComboBox->sizeHint().height());
        // Clicks on the label reach eventFilter, which removes the firm.
        item->installEventFilter(this);
    }
    // count - 1 is the combo's position, so the label goes just before it: with a flow of [A, B,
    // combo], the count is 3 and the label is inserted at 2.
    fFlow->InsertWidget(fFlow->count() - 1, item);
    item->show();
    Q_EMIT ContactsChanged();
}

bool TCpFirmFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* item = qobject_cast<QLabel*>(watched);
    // Only a left-button release on a label removes it; all other events pass through to the base.
    if (item && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        RemoveItem(item);
        // Returning true consumes the release so the label handles it no further.
        return true;
    }
    return TBaseFrame::eventFilter(watched, event);
}

void TCpFirmFrame::RemoveItem(QLabel* aItem)
{
    const QString id = aItem->property(kFirmIdProperty).toString();
    // An id that is not among the chosen firms changes nothing.
    if (!fChosen.removeOne(id))
        return;
    // the label is inside its own click: it goes once the event has been handled
    for (int i = 0; i < fFlow->count(); ++i)
        if (fFlow->itemAt(i)->widget() == aItem) {
            delete fFlow->takeAt(i);
            break;
        }
    aItem->hide();
    // deleteLater frees the label after its own click handling has returned.
    aItem->deleteLater();
    Q_EMIT ContactsChanged();
}
