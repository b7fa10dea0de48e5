/*
 * Edits, views or creates one ticket apart from a running talk. The constructor builds three
 * panels: the counterparty boxes, the ticket frame and the footer of status radios and buttons. It
 * registers UpdateControls with the idle pump, which keeps enabling and showing controls from the
 * current state. SetTalk and SetTrade copy what they need into the info structs, and
 * UpdateCaptions derives the title, the OK text and the counterparty boxes from those copies.
 * showEvent hands the dialog's own ticket to the frame. The fChanging counter keeps the dialog's
 * own writes from counting as edits, while fTicketChanged gates OK for a trade and the
 * unsaved-changes question asked by done and New Ticket.
 */
#include "ticket/dialog_edit_ticket.h"

#include "core/firm.h"
#include "core/manager.h"
#include "core/talk.h"
#include "i18n/localize.h"
#include "i18n/utils.h"
#include "ticket/frame_ticket.h"
#include "ticket/ticket.h"
#include "ui/kit/action_update_pump.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// The create, edit and view captions, in that order, joined by '|'. SplitCaptions reads them back
// from the title and the OK button after localisation.
const char kCaptions[] = "Create Ticket|Edit Ticket|View Ticket";
const char kButtonCaptions[] = "Create Ticket|Save Changes|Close";
const char kQuroText[] = "This ticket will be sent to Kovi Exchange for execution";
// The ticket frame's side margin inside its placeholder; the panels add 4 to it.
constexpr int kTicketPadding = 6;
// The header and the footer line up with the ticket frame's labels, which sit 4 pixels further in.
constexpr int kPanelPadding = kTicketPadding + 4;

// Counts every status whose value lies from trOrderRejected to trMatched inclusive, so this
// depends on the order of the enumeration.
bool IsOrderState(TKoviTradeStatus aStatus)
{
    return aStatus >= trOrderRejected && aStatus <= trMatched;
}

// Three texts from "a|b|c"; any other number of parts gives three empty ones.
void SplitThree(const QString& aText, QString& aFirst, QString& aSecond, QString& aThird)
{
    const QStringList parts = aText.split(u'|');
    // Only an exact count of three is split. "a|b" gives two parts and "a|b|c|d" gives four, and
    // both leave all three outputs empty.
    const bool three = parts.size() == 3;
    aFirst = three ? parts[0] : QString();
    aSecond = three ? parts[1] : QString();
    aThird = three ? parts[2] : QString();
}

} // namespace

TEditTicketDlg::TEditTicketDlg(QWidget* aOwner, TKoviChatManager* aChatManager)
    : TBaseDialog(aOwner)
    , fChatManager(aChatManager)
    , fTicket(std::make_unique<TKoviChatTicket>(true))
    , fHeaderPanel(new QWidget(this))
    , fCpFirmLabel(new QLabel(QStringLiteral("Counterparty:"), fHeaderPanel))
    , fCpFirmShortList(new QComboBox(fHeaderPanel))
    , fCpFirmNameList(new QComboBox(fHeaderPanel))
    , fTradeNoText(new QLabel(QStringLiteral("Trade #"), fHeaderPanel))
    , fTicketPlaceholder(new QWidget(this))
    , fTicketFrame(new TTicketFrame(fTicketPlaceholder))
    , fFooterPanel(new QWidget(this))
    , fQuroStatusText(new QLabel(QLatin1String(kQuroText), fFooterPanel))
    , fExtracted(new QRadioButton(QStringLiteral("Extracted"), fFooterPanel))
    , fConfirmed(new QRadioButton(QStringLiteral("Confirmed"), fFooterPanel))
    , fCancelled(new QRadioButton(QStringLiteral("Cancelled"), fFooterPanel))
    , fNewTicketBtn(new QPushButton(QStringLiteral("New Ticket"), fFooterPanel))
    , fOkBtn(new QPushButton(fFooterPanel))
    , fCloseBtn(new QPushButton(QStringLiteral("Close"), fFooterPanel))
    , fIdle(new TActionUpdatePump(this))
{
    setObjectName(QStringLiteral("EditTicketDlg"));
    // The joined captions go where the localisation source can replace them. Until Localized
    // splits them, the per-mode captions stay empty.
    setWindowTitle(QLatin1String(kCaptions));
    fOkBtn->setText(QLatin1String(kButtonCaptions));
    fHeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    fCpFirmLabel->setObjectName(QStringLiteral("lbCpFirm"));
    fCpFirmShortList->setObjectName(QStringLiteral("CpFirmShortList"));
    fCpFirmNameList->setObjectName(QStringLiteral("CpFirmNameList"));
    fTradeNoText->setObjectName(QStringLiteral("TradeNoText"));
    // The label is never shown. Its localised text only serves as the "Trade #" prefix of the
    // title suffix built in UpdateCaptions.
    fTradeNoText->hide();
    fCpFirmLabel->setBuddy(fCpFirmShortList);
    for (QComboBox* box : {fCpFirmShortList, fCpFirmNameList}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        // The dealer types codes of firms the list lacks: no completion may rewrite them.
        box->setCompleter(nullptr);
        box->setMaxVisibleItems(20);
    }
    // The limits of typed names match the header's constants. The short box is also sized to hold
    // that many characters.
    fCpFirmShortList->lineEdit()->setMaxLength(kShortNameMaxLength);
    fCpFirmNameList->lineEdit()->setMaxLength(kFirmNameMaxLength);
    fCpFirmShortList->setMinimumContentsLength(kShortNameMaxLength);
    fCpFirmShortList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fCpFirmNameList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fCpFirmNameList->setMinimumContentsLength(16);

    auto* header = new QGridLayout(fHeaderPanel);
    header->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, 0);
    header->addWidget(fCpFirmLabel, 0, 0);
    header->addWidget(fCpFirmShortList, 0, 1);
    header->addWidget(fCpFirmNameList, 0, 2);
    header->addWidget(fTradeNoText, 0, 3);
    // The full-name box takes all spare header width.
    header->setColumnStretch(2, 1);

    fTicketPlaceholder->setObjectName(QStringLiteral("TicketPlaceholder"));
    auto* placeholder = new QVBoxLayout(fTicketPlaceholder);
    placeholder->setContentsMargins(kTicketPadding, 0, kTicketPadding, 0);
    placeholder->addWidget(fTicketFrame);
    // Clears any fixed width the frame sets for itself so it follows the dialog, but keeps a
    // minimum height.
    fTicketFrame->setMinimumWidth(0);
    fTicketFrame->setMaximumWidth(QWIDGETSIZE_MAX);
    fTicketFrame->setMinimumHeight(520);
    fTicketFrame->Init();

    fFooterPanel->setObjectName(QStringLiteral("FooterPanel"));
    fQuroStatusText->setObjectName(QStringLiteral("QuroStatusText"));
    fQuroStatusText->setWordWrap(true);
    fQuroStatusText->hide();
    fExtracted->setObjectName(QStringLiteral("rbExtracted"));
    fConfirmed->setObjectName(QStringLiteral("rbConfirmed"));
    fCancelled->setObjectName(QStringLiteral("rbCancelled"));
    // A fresh dialog starts as Extracted. SetTrade and UpdateControls may move the choice to
    // Confirmed or Cancelled.
    fExtracted->setChecked(true);
    fNewTicketBtn->setObjectName(QStringLiteral("NewTicketBtn"));
    fNewTicketBtn->hide();
    // Neither New Ticket nor Close takes Enter, so Enter always reaches OK, which done() checks
    // for being visible and enabled.
    fNewTicketBtn->setAutoDefault(false);
    fOkBtn->setObjectName(QStringLiteral("OkBtn"));
    fOkBtn->setDefault(true);
    fCloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    fCloseBtn->setAutoDefault(false);
    auto* footer = new QVBoxLayout(fFooterPanel);
    footer->setContentsMargins(kPanelPadding, 0, kPanelPadding, kPanelPadding);
    footer->addWidget(fQuroStatusText);
    auto* radios = new QHBoxLayout;
    radios->addWidget(fExtracted);
    radios->addWidget(fConfirmed);
    radios->addWidget(fCancelled);
    radios->addStretch(1);
    footer->addLayout(radios);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fNewTicketBtn);
    buttons->addStretch(1);
    buttons->addWidget(fOkBtn);
    buttons->addWidget(fCloseBtn);
    footer->addLayout(buttons);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(fHeaderPanel);
    root->addWidget(fTicketPlaceholder, 1);
    root->addWidget(fFooterPanel);

    connect(fOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(fCloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fNewTicketBtn, &QPushButton::clicked, this, &TEditTicketDlg::NewTicketBtnClick);
    for (QRadioButton* radio : {fExtracted, fConfirmed, fCancelled})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            // Switching radios emits toggled for both buttons, and only the newly checked one
            // marks a change. MarkChanged ignores choices the dialog makes itself while fChanging
            // is raised.
            if (checked)
                MarkChanged();
        });
    // In this dialog a private comment is an edit like any other (the trade keeps it).
    if (auto* memo = fTicketFrame->findChild<QPlainTextEdit*>(QStringLiteral("PrivateComMemo")))
        connect(memo, &QPlainTextEdit::textChanged, this, [this] {
            // Ignored while the frame is loading a ticket or while it serves another holder, so
            // only the dealer's typing counts.
            if (fTicketFrame->GetInSetTicket() == 0 && fTicketFrame->Holder() == this)
                SetTicketIsChanging(true);
        });
    for (QComboBox* box : {fCpFirmShortList, fCpFirmNameList}) {
        // Typing (textEdited) only marks and follows; a choice from the list and leaving the
        // box (editingFinished) also replace a text typed into the other box.
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box] { CpFirmChanged(box, false); });
        connect(box, &QComboBox::activated, this, [this, box] { CpFirmChanged(box, true); });
        // Leaving a box forces the sync without marking a change, because the typing that changed
        // the text was already marked.
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] { SyncFirmBoxes(box, true); });
    }

    FillFirmLists();
    // The first call below sets the controls right away, without waiting for the first idle pass.
    fIdle->Add(this, [this] { UpdateControls(); });
    UpdateControls();
}

TEditTicketDlg::~TEditTicketDlg()
{
    // QDialog's destructor hides the dialog, and the box that loses the focus then reports that its
    // editing finished: by then this is no longer a TEditTicketDlg, so nothing of it may run.
    for (QComboBox* box : {fCpFirmShortList, fCpFirmNameList}) {
        // Both the combo boxes and their line edits carry connections to this dialog, so both are
        // cut.
        QObject::disconnect(box, nullptr, this, nullptr);
        QObject::disconnect(box->lineEdit(), nullptr, this, nullptr);
    }
    // The frame is a child and outlives the ticket.
    fTicketFrame->SetTicket(nullptr, nullptr);
}

// ---- localisation

void TEditTicketDlg::Localize()
{
    // A source that lacks a key leaves the compiled-in text, not the caption of the last mode.
    setWindowTitle(QLatin1String(kCaptions));
    fOkBtn->setText(QLatin1String(kButtonCaptions));
    fQuroStatusText->setText(QLatin1String(kQuroText));
    TBaseDialog::Localize();
}

void TEditTicketDlg::Localized()
{
    // Order matters. The joined localised texts must be split before UpdateCaptions overwrites the
    // title and OK with one mode's caption; splitting a single caption would leave all three
    // empty.
    SplitCaptions();
    // Kept apart because UpdateCaptions may replace the label's text with a trade's status text,
    // and it needs the note again for a dialog without a trade.
    fQuroText = fQuroStatusText->text();
    UpdateCaptions();
}

void TEditTicketDlg::SplitCaptions()
{
    SplitThree(windowTitle(), fCreateCaption, fEditCaption, fViewCaption);
    SplitThree(fOkBtn->text(), fCreateButton, fEditButton, fViewButton);
}

// ---- the firms

void TEditTicketDlg::FillFirmLists()
{
    // Raised for the scope and restored on return, even on the early return below, so nothing
    // written while filling counts as an edit.
    const QScopedValueRollback changing(fChanging, fChanging + 1);
    fCpFirmShortList->clear();
    fCpFirmNameList->clear();
    if (!fChatManager)
        return;
    // Each box sorted by its own text; the item keeps the firm by id (firms may go while open).
    const auto fill = [this](QComboBox* aBox, const QString& (TKoviChatFirm::*aText)() const) {
        // Each box is sorted by its own text, so the same firm can sit at different indexes in the
        // two boxes. Only the firm id in the item data links them.
        const std::vector<TKoviChatFirm*> firms = fChatManager->FirmsList().ToSortedArray(
            [aText](const TKoviChatFirm* a, const TKoviChatFirm* b) {
                return QString::localeAwareCompare((a->*aText)(), (b->*aText)()) < 0;
            });
        for (const TKoviChatFirm* firm : firms)
            aBox->addItem((firm->*aText)(), firm->FirmID());
    };
    fill(fCpFirmShortList, &TKoviChatFirm::ShortName);
    fill(fCpFirmNameList, &TKoviChatFirm::FirmName);
    // No firm is chosen after filling; the edit texts start empty.
    fCpFirmShortList->setCurrentIndex(-1);
    fCpFirmNameList->setCurrentIndex(-1);
}

QString TEditTicketDlg::FirmIdOf(const QComboBox* aBox) const
{
    // Matching is on the trimmed text and MatchFixedString, which ignores case. A typed "abc "
    // finds the item "ABC". When two firms share a text, the first in sort order wins. Text naming
    // no item gives an empty id.
    const QString text = aBox->currentText().trimmed();
    if (text.isEmpty())
        return QString();
    const int index = aBox->findText(text, Qt::MatchFixedString);
    return index < 0 ? QString() : aBox->itemData(index).toString();
}

void TEditTicketDlg::SelectFirmId(QComboBox* aBox, const QString& aFirmId)
{
    // An empty id, or an id missing from the box, selects no item and also empties the edit text.
    // Otherwise the box shows exactly the item's text.
    const int index = aFirmId.isEmpty() ? -1 : aBox->findData(aFirmId);
    aBox->setCurrentIndex(index);
    aBox->setEditText(index < 0 ? QString() : aBox->itemText(index));
}

void TEditTicketDlg::SyncFirmBoxes(QComboBox* aSource, bool aForce)
{
    // Set while the other box is being written, so a signal raised by that write cannot start a
    // second sync.
    if (fSyncing)
        return;
    QComboBox* other = aSource == fCpFirmShortList ? fCpFirmNameList : fCpFirmShortList;
    const QString firmId = FirmIdOf(aSource);
    const QString otherId = FirmIdOf(other);
    // The other box holds text that names no firm of its list, which counts as something the
    // dealer typed.
    const bool otherTyped = otherId.isEmpty() && !other->currentText().trimmed().isEmpty();
    fSyncing = true;
    // Example: the short box now names firm 7 while the name box shows a typed "Foo". While
    // typing, "Foo" stays. On a choice from the list or on leaving the box, the name box is set to
    // firm 7. When both already name firm 7, nothing is written.
    if (!firmId.isEmpty()) {
        if (firmId != otherId && (aForce || !otherTyped))
            SelectFirmId(other, firmId);
    } else if (!otherId.isEmpty() && aForce) {
        // The other box names a firm this one no longer does; a text the dealer typed there stays.
        SelectFirmId(other, QString());
    }
    fSyncing = false;
}

void TEditTicketDlg::CpFirmChanged(QComboBox* aSource, bool aForce)
{
    // Marks before syncing, so any user change counts even when the other box is left as it is.
    MarkChanged();
    SyncFirmBoxes(aSource, aForce);
}

void TEditTicketDlg::SetCpFirm(TKoviChatFirm* aCpFirm, const QString& aShortName, const QString& aFirmName)
{
    const QScopedValueRollback changing(fChanging, fChanging + 1);
    // Only the short box's items are searched. Once the firm is found there, both boxes are
    // selected by its id.
    const int index = aCpFirm ? fCpFirmShortList->findData(aCpFirm->FirmID()) : -1;
    if (index >= 0) {
        SelectFirmId(fCpFirmShortList, aCpFirm->FirmID());
        SelectFirmId(fCpFirmNameList, aCpFirm->FirmID());
        return;
    }
    // A firm missing from the list, or none, gets no item in either box, and the given names are
    // written in as plain text.
    fCpFirmShortList->setCurrentIndex(-1);
    fCpFirmNameList->setCurrentIndex(-1);
    fCpFirmShortList->setEditText(aShortName);
    fCpFirmNameList->setEditText(aFirmName);
}

TKoviChatFirm* TEditTicketDlg::CpFirm() const
{
    // The chosen firm follows from the short box alone. It is null without a manager or when the
    // manager no longer finds the id.
    const QString id = FirmIdOf(fCpFirmShortList);
    return id.isEmpty() || !fChatManager ? nullptr : fChatManager->FindFirm(id);
}

QString TEditTicketDlg::CpFirmShort() const
{
    // Empty whenever the short box names a list firm, even if the name box holds other typed text,
    // because the caller then uses CpFirm().
    return CpFirm() ? QString() : fCpFirmShortList->currentText().trimmed();
}

QString TEditTicketDlg::CpFirmName() const
{
    return CpFirm() ? QString() : fCpFirmNameList->currentText().trimmed();
}

// ---- ticket, talk and trade

TKoviChatTicket* TEditTicketDlg::Ticket()
{
    // Writes the frame's pending edits into the dialog's copy before it is handed out.
    fTicketFrame->SaveTicket(false);
    return fTicket.get();
}

void TEditTicketDlg::SetTicket(const TKoviChatTicket* aValue)
{
    fTicket->Assign(aValue, true);
    // A hidden dialog only updates its copy; showEvent loads it into the frame. fChanging keeps
    // the reload from marking an edit.
    if (isVisible()) {
        const QScopedValueRollback changing(fChanging, fChanging + 1);
        fTicketFrame->SetTicket(fTicket.get(), this);
    }
}

TKoviChatTalk* TEditTicketDlg::Talk() const
{
    // Only returns the pointer while the manager still holds that talk, so a talk ended meanwhile
    // gives null.
    return fChatManager ? fChatManager->HeldTalk(fTalk) : nullptr;
}

void TEditTicketDlg::SetTalk(TKoviChatTalk* aValue)
{
    fTalk = aValue;
    // Reset first, so a null talk, or a talk without a firm, leaves the firm fields empty.
    fTalkInfo = {};
    if (aValue) {
        // A negative server id is stored as 0; -1 gives 0.
        fTalkInfo.TalkID = std::max(aValue->TalkID(), 0);
        fTalkInfo.IDText = aValue->TalkIDAsString();
        fTalkInfo.Start = aValue->TalkStart();
        fTalkInfo.QuroExecution = aValue->QuroExecution();
        if (TKoviChatFirm* firm = aValue->CpFirm()) {
            fTalkInfo.CpFirmID = firm->FirmID();
            fTalkInfo.CpFirmShort = firm->ShortName();
            fTalkInfo.CpFirmName = firm->FirmName();
        }
    }
    UpdateCaptions();
}

TKoviChatTrade* TEditTicketDlg::Trade() const
{
    if (!fTrade || !fChatManager)
        return nullptr;
    TKoviChatTrade* trade = fChatManager->FindTrade(fTradeInfo.TradeNo);
    // The trade is looked up by its copied number, and only the very same object counts. A trade
    // replaced under the same number gives null.
    return trade == fTrade ? trade : nullptr;
}

void TEditTicketDlg::SetTrade(TKoviChatTrade* aValue)
{
    // Giving the same trade again leaves the radio choice and the changed flag untouched.
    if (aValue == fTrade)
        return;
    {
        // The setChecked calls below emit toggled, and this raise keeps MarkChanged from counting
        // them.
        const QScopedValueRollback changing(fChanging, fChanging + 1);
        fTrade = aValue;
        fTradeInfo = {};
        fStatus = trUnknown;
        if (aValue) {
            fStatus = aValue->Status();
            fTradeInfo.TradeNo = aValue->TradeNo();
            fTradeInfo.TalkID = aValue->TalkID();
            fTradeInfo.TradeDate = aValue->TradeDate();
            fTradeInfo.QuroExecution = aValue->Talk() && aValue->Talk()->QuroExecution();
            fTradeInfo.CpFirmID = aValue->CpFirm() ? aValue->CpFirm()->FirmID() : QString();
            fTradeInfo.CpFirmShort = aValue->CpFirmShort();
            fTradeInfo.CpFirmName = aValue->CpFirmName();
            fTradeInfo.StatusText = aValue->StatusText();
        }
        // Confirmed and order states show Confirmed, and Cancelled shows Cancelled. A trade routed
        // for execution shows Confirmed. Anything else falls back to Extracted.
        if (fStatus == trConfirmed || IsOrderState(fStatus)) {
            fConfirmed->setChecked(true);
        } else if (fStatus == trCancelled) {
            fCancelled->setChecked(true);
        } else if (IsQuroExecution()) {
            // a deal routed for execution can only be confirmed: that choice is already made
            fConfirmed->setChecked(true);
            // Set directly because MarkChanged is suppressed here. Without it, OK would stay
            // disabled for this trade, since a trade needs a change before OK is enabled.
            fTicketChanged = true;
        } else {
            fExtracted->setChecked(true);
        }
    }
    UpdateCaptions();
}

int32_t TEditTicketDlg::TalkID() const
{
    if (fTalk)
        return fTalkInfo.TalkID;
    return fTrade ? fTradeInfo.TalkID : 0;
}

TKoviTradeStatus TEditTicketDlg::Status() const
{
    // Until the dialog was accepted, rejected or still open alike, the trade's own status is
    // returned, trUnknown without a trade.
    if (result() != QDialog::Accepted)
        return fStatus;
    if (fConfirmed->isChecked())
        return trConfirmed;
    return fCancelled->isChecked() ? trCancelled : trExtracted;
}

int32_t TEditTicketDlg::TradeNo() const
{
    return fTrade ? fTradeInfo.TradeNo : 0;
}

QDateTime TEditTicketDlg::TradeDate() const
{
    // The talk's start wins over the trade's date. Without either valid date, today's date is used
    // with a default-constructed time.
    if (fTalk && fTalkInfo.Start.isValid())
        return fTalkInfo.Start;
    if (fTrade && fTradeInfo.TradeDate.isValid())
        return fTradeInfo.TradeDate;
    return QDateTime(QDate::currentDate(), QTime());
}

bool TEditTicketDlg::IsViewOnly() const
{
    // Confirmed, cancelled and order states allow only viewing.
    return fStatus == trConfirmed || fStatus == trCancelled || IsOrderState(fStatus);
}

bool TEditTicketDlg::IsQuroExecution() const
{
    // Whenever a trade is set, its flag decides, even when a talk is set too.
    return fTrade ? fTradeInfo.QuroExecution : fTalk && fTalkInfo.QuroExecution;
}

void TEditTicketDlg::UpdateCaptions()
{
    // The SetCpFirm calls below write the boxes, and this raise keeps that from marking an edit.
    const QScopedValueRollback changing(fChanging, fChanging + 1);
    QString suffix;
    if (fTalk) {
        suffix = FormatPlaces(QStringLiteral("Call ID: %s"), {fTalkInfo.IDText});
        TKoviChatFirm* firm = fChatManager ? fChatManager->FindFirm(fTalkInfo.CpFirmID) : nullptr;
        SetCpFirm(firm, fTalkInfo.CpFirmShort, fTalkInfo.CpFirmName);
    }
    // Restores the localised note first, so a status text of a trade no longer set does not
    // remain.
    fQuroStatusText->setText(fQuroText.isEmpty() ? QLatin1String(kQuroText) : fQuroText);
    if (fTrade) {
        if (!suffix.isEmpty())
            suffix += QStringLiteral(", ");
        // With talk id text 17 and trade 5, the suffix becomes "Call ID: 17" + ", " + "Trade # 5".
        // The trade's firm then overrides the talk's in the boxes.
        suffix += QStringLiteral("%1 %2").arg(fTradeNoText->text()).arg(fTradeInfo.TradeNo);
        TKoviChatFirm* firm = fChatManager ? fChatManager->FindFirm(fTradeInfo.CpFirmID) : nullptr;
        SetCpFirm(firm, fTradeInfo.CpFirmShort, fTradeInfo.CpFirmName);
        if (!fTradeInfo.StatusText.isEmpty())
            fQuroStatusText->setText(fTradeInfo.StatusText);
    }
    // View-only wins. Otherwise a set trade means editing, and no trade means creating.
    const QString caption = IsViewOnly() ? fViewCaption : fTrade ? fEditCaption : fCreateCaption;
    setWindowTitle(suffix.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, suffix));
    fOkBtn->setText(IsViewOnly() ? fViewButton : fTrade ? fEditButton : fCreateButton);
}

// ---- showing, updating, closing

void TEditTicketDlg::showEvent(QShowEvent* event)
{
    EnsureLoaded();
    // The title and boxes are refreshed here only unless both a talk and a trade are set.
    if (!(fTalk && fTrade))
        UpdateCaptions();
    // The frame gets the dialog's copy with this dialog as holder, which the memo handler checks.
    fTicketFrame->SetTicket(fTicket.get(), this);
    TBaseDialog::showEvent(event);
    UpdateControls();
}

void TEditTicketDlg::UpdateControls()
{
    const bool readOnly = IsTicketReadOnly();
    const bool viewOnly = IsViewOnly();
    const bool quro = IsQuroExecution();
    fNewTicketBtn->setEnabled(fTalk || fTrade);
    // The counterparty can only be typed or chosen for a ticket with neither a talk nor a trade.
    const bool firmsEditable = !readOnly && !fTalk && !fTrade;
    fCpFirmShortList->setEnabled(firmsEditable);
    fCpFirmNameList->setEnabled(firmsEditable);
    fQuroStatusText->setVisible(quro);
    fExtracted->setEnabled(!readOnly);
    fExtracted->setVisible(!quro);
    // Execution routing hides Extracted, so a checked Extracted moves to Confirmed without
    // counting as an edit.
    if (quro && fExtracted->isChecked()) {
        const QScopedValueRollback changing(fChanging, fChanging + 1);
        fConfirmed->setChecked(true);
    }
    fConfirmed->setEnabled(!viewOnly);
    fCancelled->setEnabled(!viewOnly);
    fOkBtn->setVisible(!viewOnly);
    // OK needs both firm texts, a known deal type and a mode other than view-only. For a trade it
    // also needs a change since the trade was set.
    fOkBtn->setEnabled(!fCpFirmShortList->currentText().trimmed().isEmpty() &&
                      !fCpFirmNameList->currentText().trimmed().isEmpty() && fTicket->DealType() != dtUnknown &&
                      !viewOnly && (!fTrade || fTicketChanged));
}

void TEditTicketDlg::MarkChanged()
{
    if (fChanging == 0)
        fTicketChanged = true;
}

bool TEditTicketDlg::Ask(const QString& aMainKey, const QString& aText)
{
    // Only an explicit Yes returns true, so any other way of closing the box counts as No.
    const std::unique_ptr<QMessageBox> box = CreateYesNoBox(GetConst(aMainKey), aText, QMessageBox::Yes, this);
    box->exec();
    return YesNoAnswer(*box) == QMessageBox::Yes;
}

bool TEditTicketDlg::CanClose(int aResult)
{
    if (aResult == QDialog::Accepted) {
        // Confirming always asks first. When significant fields are empty, an extra warning is put
        // before the question. Extracted closes without a question.
        if (fConfirmed->isChecked()) {
            const QString text = GetConst(IsQuroExecution() ? QStringLiteral("ConfirmOrderText")
                                                            : QStringLiteral("ConfirmTicketText"));
            if (fTicketFrame->AllSignificantFieldsAreFilled())
                return Ask(QStringLiteral("ConfirmTicketMain"), text);
            return Ask(QStringLiteral("ConfirmTicketMain"),
                       GetConst(QStringLiteral("ConfirmUnfinishedTicketReq")) + QStringLiteral("\r\n\r\n") + text);
        }
        if (fCancelled->isChecked())
            return Ask(QStringLiteral("CancelTicketMain"), GetConst(QStringLiteral("CancelTicketText")));
        return true;
    }
    // Closing without OK asks only when something was changed; a No keeps the dialog open.
    if (fTicketChanged)
        return Ask(QStringLiteral("UnsavedTicketMain"), GetConst(QStringLiteral("UnsavedTicketText")));
    return true;
}

void TEditTicketDlg::done(int aResult)
{
    // OK is pressed by Enter too: a hidden or disabled OK closes nothing.
    if (aResult == QDialog::Accepted && !(fOkBtn->isVisible() && fOkBtn->isEnabled()) && isVisible())
        return;
    if (!CanClose(aResult))
        return;
    TBaseDialog::done(aResult);
}

void TEditTicketDlg::NewTicketBtnClick()
{
    // A No keeps the current talk, trade and edits.
    if (fTicketChanged && !Ask(QStringLiteral("UnsavedTicketMain"), GetConst(QStringLiteral("UnsavedTicketText"))))
        return;
    // Letting go of both resets the status to trUnknown and the captions to creating. The ticket
    // counts as changed, and the frame is enabled for a new entry.
    SetTalk(nullptr);
    SetTrade(nullptr);
    fTicketChanged = true;
    fTicketFrame->SetTicketEnabled();
    UpdateControls();
}

// ---- ITicketHolder

void TEditTicketDlg::SetTicketIsChanging(bool Value)
{
    // A false value is ignored, so only OK, Close or New Ticket ever end the changed state.
    if (Value && fChanging == 0)
        fTicketChanged = true;
}

bool TEditTicketDlg::IsTicketReadOnly()
{
    // Routing for execution makes the ticket read-only even when its status would allow editing.
    return IsViewOnly() || IsQuroExecution();
}

TConfirmationStatus TEditTicketDlg::GetConfirmationStatus()
{
    TConfirmationStatus status;
    // Confirmed and order states count as agreed by our side; any other status gives an empty set.
    if (fStatus == trConfirmed || IsOrderState(fStatus))
        status.Include(ctWeAgreed);
    return status;
}

bool TEditTicketDlg::GetHasWord()
{
    return !IsTicketReadOnly();
}

bool TEditTicketDlg::CanEditDetails()
{
    // Details also need the status to be exactly trExtracted, beyond the ticket not being
    // read-only.
    return !IsTicketReadOnly() && fStatus == trExtracted;
}

bool TEditTicketDlg::CanEditCpDetails()
{
    return !IsTicketReadOnly();
}

bool TEditTicketDlg::CanEditPrivateComment()
{
    // A deal routed for execution keeps its private comment open: it is the one thing saved then.
    return !IsViewOnly();
}

bool TEditTicketDlg::IsDetails1Required()
{
    // No ticket edited here ever requires this detail.
    return false;
}
