/*
 * Builds the ticket editor: a deal-type box, a scrolling content area, and comment fields below.
 * The content area creates each per-deal-type frame from the registry the first time that type is
 * shown, and keeps it afterwards. SetTicket copies a ticket into the controls inside
 * TSetTicketScope, so frames see GetInSetTicket() as nonzero and no editing notice reaches the
 * holder. SaveTicket copies the controls back, and how much it writes depends on the holder's
 * read-only and confirmation state. SetTicketEnabled asks the holder what may be edited. Dealer
 * edits in the comments, the type box or any type frame (through FieldEditing) reach the holder as
 * SetTicketIsChanging(true), but only while no load is in progress.
 */
#include "ticket/frame_ticket.h"

#include "i18n/widget_texts.h"
#include "ticket/frame_ticket_fx.h"
#include "ticket/frame_ticket_fxswap.h"
#include "ticket/frame_ticket_interbank.h"
#include "ticket/frame_ticket_repo.h"
#include "ticket/frame_ticket_spot.h"
#include "ticket/decimal.h"
#include "ticket/ticket.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Fixed width: the caption sizes in the type frames are laid out for it.
constexpr int kFrameWidth = 370;
constexpr int kFrameMinHeight = 300;
// Applies to both comment lines; the private comment gets no limit here.
constexpr int kCommentMaxLength = 250;
} // namespace

// Wraps `new T(owner, host)` into a TFactory, so each frame class registers with one line.
template <class T>
static TTicketBaseFrame::TFactory FactoryOf()
{
    return [](QWidget* owner, ITicketFrameHost* host) -> TTicketBaseFrame* { return new T(owner, host); };
}

void RegisterTicketFrames()
{
    // A function-local static is initialised only once, so the registrations run on the first call
    // and never again, however many TTicketFrames are built.
    static const bool registered = [] {
        TTicketBaseFrame::RegisterFrame(QStringLiteral("FX"), FactoryOf<TTicketFxFrame>());
        TTicketBaseFrame::RegisterFrame(QStringLiteral("FXSWAP"), FactoryOf<TTicketFxSwapFrame>());
        TTicketBaseFrame::RegisterFrame(QStringLiteral("IBL"), FactoryOf<TTicketInterbankFrame>());
        TTicketBaseFrame::RegisterFrame(QStringLiteral("SPOT"), FactoryOf<TTicketSpotFrame>());
        TTicketBaseFrame::RegisterFrame(QStringLiteral("REPO"), FactoryOf<TTicketRepoFrame>());
        return true;
    }();
    Q_UNUSED(registered);
}

// Raises fInSetTicket for its lifetime: computed fields stay still and no change is reported.
class TTicketFrame::TSetTicketScope {
public:
    // A counter, not a flag: ClearOtherFrames opens a scope nested inside SetTicket's, and the
    // outer level must still count after the inner one ends.
    explicit TSetTicketScope(TTicketFrame* frame) : fFrame(frame) { ++fFrame->fInSetTicket; }
    ~TSetTicketScope() { --fFrame->fInSetTicket; }
    TSetTicketScope(const TSetTicketScope&) = delete;
    TSetTicketScope& operator=(const TSetTicketScope&) = delete;

private:
    TTicketFrame* fFrame;
};

TTicketFrame::TTicketFrame(QWidget* AOwner) : TBaseFrame(AOwner)
{
    // Must come before any ShowTypeFrame, because CreateFrame throws for a code that has not been
    // registered.
    RegisterTicketFrames();
    setObjectName(QStringLiteral("TicketFrame"));
    setFixedWidth(kFrameWidth);
    setMinimumHeight(kFrameMinHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("FormHeadPanel"));
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(4, 4, 4, 0);
    auto* dealTypeLabel = new QLabel(QStringLiteral("Deal type:"), head);
    dealTypeLabel->setObjectName(QStringLiteral("DealType"));
    fDealTypeComboBox = new QComboBox(head);
    fDealTypeComboBox->setObjectName(QStringLiteral("DealTypeComboBox"));
    dealTypeLabel->setBuddy(fDealTypeComboBox);
    headLayout->addWidget(dealTypeLabel);
    headLayout->addWidget(fDealTypeComboBox, 1);
    layout->addWidget(head);

    fContentPanel = new QScrollArea(this);
    fContentPanel->setObjectName(QStringLiteral("ContentPanel"));
    fContentPanel->setFrameShape(QFrame::NoFrame);
    fContentPanel->setWidgetResizable(true);
    fContentPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget hands it to the scroll area, which then owns it.
    fContent = new QWidget;
    auto* contentLayout = new QVBoxLayout(fContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Shown only while no deal type is chosen (see ShowTypeFrame).
    fNoDealTypeHint = new QLabel(QStringLiteral("< choose deal type first >"), fContent);
    fNoDealTypeHint->setObjectName(QStringLiteral("NoDealTypeHint"));
    fNoDealTypeHint->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(fNoDealTypeHint, 1);
    fContentPanel->setWidget(fContent);
    layout->addWidget(fContentPanel, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("BottomPanel"));
    auto* bottomLayout = new QGridLayout(bottom);
    bottomLayout->setContentsMargins(4, 0, 4, 4);
    bottomLayout->setVerticalSpacing(4);
    auto* comment1Label = new QLabel(QStringLiteral("Comments:"), bottom);
    comment1Label->setObjectName(QStringLiteral("Comment1EditLabel"));
    fComment1Edit = new QLineEdit(bottom);
    fComment1Edit->setObjectName(QStringLiteral("Comment1Edit"));
    comment1Label->setBuddy(fComment1Edit);
    fComment2Edit = new QLineEdit(bottom);
    fComment2Edit->setObjectName(QStringLiteral("Comment2Edit"));
    auto* memoLabel = new QLabel(QStringLiteral("Private comment:"), bottom);
    memoLabel->setObjectName(QStringLiteral("PrivateComMemoLabel"));
    fPrivateComMemo = new QPlainTextEdit(bottom);
    fPrivateComMemo->setObjectName(QStringLiteral("PrivateComMemo"));
    fPrivateComMemo->setTabChangesFocus(true);
    // Room for three text lines plus 12 pixels for the frame and padding.
    fPrivateComMemo->setFixedHeight(fPrivateComMemo->fontMetrics().lineSpacing() * 3 + 12);
    memoLabel->setBuddy(fPrivateComMemo);
    LimitTextLength(fComment1Edit, kCommentMaxLength);
    LimitTextLength(fComment2Edit, kCommentMaxLength);
    bottomLayout->addWidget(comment1Label, 0, 0);
    bottomLayout->addWidget(fComment1Edit, 0, 1);
    bottomLayout->addWidget(fComment2Edit, 1, 1);
    bottomLayout->addWidget(memoLabel, 2, 0, 1, 2);
    bottomLayout->addWidget(fPrivateComMemo, 3, 0, 1, 2);
    bottomLayout->setColumnStretch(1, 1);
    layout->addWidget(bottom);

    // The dealer's choice only: loading a ticket selects its type without this handler.
    connect(fDealTypeComboBox, &QComboBox::activated, this, &TTicketFrame::DealTypeComboBoxChange);
    // The comments announce an edit; the private comment never does (it is not negotiated).
    connect(fComment1Edit, &QLineEdit::textEdited, this, &TTicketFrame::NotifyEditing);
    connect(fComment2Edit, &QLineEdit::textEdited, this, &TTicketFrame::NotifyEditing);

    LocalizeControls(this);
}

void TTicketFrame::changeEvent(QEvent* event)
{
    TBaseFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        LocalizeControls(this);
        // Each item carries its deal type as int data, so its caption can be rebuilt in the new
        // language without changing the selection.
        for (int t = 0; t < fDealTypeComboBox->count(); ++t)
            fDealTypeComboBox->setItemText(t, DealTypeCaption(TDealType(fDealTypeComboBox->itemData(t).toInt())));
    }
}

void TTicketFrame::Init()
{
    // Types are added in order starting at dtUnknown, so item 0 is the unknown entry; the type is
    // still read from the item data, not from the index.
    fDealTypeComboBox->clear();
    for (int t = dtUnknown; t <= dtRepo; ++t)
        fDealTypeComboBox->addItem(DealTypeCaption(TDealType(t)), t);
    // Empties every control; with a null holder, SetTicketEnabled then disables all of them.
    SetTicket(nullptr, nullptr);
}

TTicketBaseFrame* TTicketFrame::TypeFrame(TDealType DealType) const
{
    // Unknown or out-of-range types have no frame and give null; a known type gives null until its
    // frame is first shown.
    return DealType > dtUnknown && DealType < kDealTypeCount ? fTicketFrames[DealType] : nullptr;
}

TTicketBaseFrame* TTicketFrame::CurrentTypeFrame() const
{
    return fTicket ? TypeFrame(fTicket->DealType()) : nullptr;
}

void TTicketFrame::ClearOtherFrames(TDealType DealType)
{
    // Clearing writes into fields whose handlers would otherwise recompute values or report an
    // edit; the scope keeps them still.
    TSetTicketScope scope(this);
    for (int t = dtFX; t < kDealTypeCount; ++t) {
        if (t != DealType && fTicketFrames[t])
            fTicketFrames[t]->ClearFields();
    }
}

void TTicketFrame::ShowTypeFrame(TDealType DealType)
{
    // Hidden frames are cleared so that none of them keeps values from an earlier ticket.
    ClearOtherFrames(DealType);
    fNoDealTypeHint->setVisible(DealType == dtUnknown);
    for (int t = dtFX; t < kDealTypeCount; ++t) {
        // Created lazily on first show, looked up by the type's code; CreateFrame throws
        // ETicketFrameError if that code has no registered frame. It is added with stretch 1 below
        // the hint.
        if (t == DealType && !fTicketFrames[t]) {
            TTicketBaseFrame* frame = TTicketBaseFrame::CreateFrame(fContent, DealTypeCode(TDealType(t)).toString(), this);
            static_cast<QVBoxLayout*>(fContent->layout())->addWidget(frame, 1);
            fTicketFrames[t] = frame;
        }
        if (fTicketFrames[t])
            fTicketFrames[t]->setVisible(t == DealType);
    }
}

TDealType TTicketFrame::GetSelectedDealType() const
{
    // -1 (no selection) and 0 (the unknown entry) both give dtUnknown.
    const int index = fDealTypeComboBox->currentIndex();
    if (index <= 0)
        return dtUnknown;
    const int type = fDealTypeComboBox->itemData(index).toInt();
    // Item data outside the known range also counts as unknown.
    return type > dtUnknown && type < kDealTypeCount ? TDealType(type) : dtUnknown;
}

void TTicketFrame::SetTicket(TKoviChatTicket* aTicket, ITicketHolder* aHolder)
{
    {
        TSetTicketScope scope(this);
        fTicket = aTicket;
        fHolder = aHolder;
        if (fTicket) {
            const TDealType type = fTicket->DealType();
            // findData gives -1 for a type the box does not hold, and that clears the selection.
            fDealTypeComboBox->setCurrentIndex(fDealTypeComboBox->findData(int(type)));
            // Must run before the frame's SetTicket: the frame is created on first show, so its
            // slot would still be null otherwise.
            ShowTypeFrame(type);
            if (type != dtUnknown) {
                fTicketFrames[type]->SetTicket();
                if (!fTicket->DetailsSet() && fHolder)
                    fHolder->SetTicketIsChanging(true);
            }
            fComment1Edit->setText(fTicket->ItemValue(tiCom1));
            fComment2Edit->setText(fTicket->ItemValue(tiCom2));
            fPrivateComMemo->setPlainText(fTicket->ItemValue(tiPrivateCom));
            if (fHolder)
                fHolder->SetTicketIsChanging(false);
        } else {
            ShowTypeFrame(dtUnknown);
            // -1 leaves the box blank instead of showing the unknown entry.
            fDealTypeComboBox->setCurrentIndex(-1);
            fComment1Edit->clear();
            fComment2Edit->clear();
            fPrivateComMemo->clear();
        }
    }
    // Runs on both branches, after the scope has ended, against the new holder; a null holder
    // disables every control.
    SetTicketEnabled();
}

void TTicketFrame::SetTicketEnabled()
{
    bool enabled = false;
    bool details = false;
    bool cpDetails = false;
    bool privateComment = false;
    if (fHolder) {
        // Editing needs both an empty confirmation status and GetHasWord. The details flags go
        // only to the type frame, and the private comment has its own permission, independent of
        // `enabled`.
        enabled = fHolder->GetConfirmationStatus().IsEmpty() && fHolder->GetHasWord();
        details = fHolder->CanEditDetails();
        cpDetails = fHolder->CanEditCpDetails();
        privateComment = fHolder->CanEditPrivateComment();
    }
    fDealTypeComboBox->setEnabled(enabled);
    if (TTicketBaseFrame* frame = CurrentTypeFrame())
        frame->EnableFields(enabled, details, cpDetails);
    fComment1Edit->setEnabled(enabled);
    fComment2Edit->setEnabled(enabled);
    fPrivateComMemo->setEnabled(privateComment);
}

void TTicketFrame::DealTypeComboBoxChange()
{
    // With no ticket there is nothing to write the type into, so the content area just goes back
    // to the hint.
    if (!fTicket) {
        ShowTypeFrame(dtUnknown);
        return;
    }
    // The outgoing frame is called with false before the type changes, and the incoming one with
    // true once it is shown. If the type is unchanged, the same frame gets both calls.
    if (TTicketBaseFrame* frame = CurrentTypeFrame())
        frame->DealTypeChanged(false);
    fTicket->SetDealType(GetSelectedDealType());
    ShowTypeFrame(fTicket->DealType());
    if (TTicketBaseFrame* frame = CurrentTypeFrame())
        frame->DealTypeChanged(true);
    SetTicketEnabled();
    // A change of type counts as an edit, so the holder is told.
    NotifyEditing();
}

QString TTicketFrame::PrivateComment() const
{
    return fPrivateComMemo->toPlainText();
}

namespace {

// The same number(s), however written: "1000000" and "1000000.00", "92.5/92.75" and
// "92.500000/92.75". Texts that are not numbers are never the same here.
bool SameNumbers(const QString& aA, const QString& aB)
{
    // Both texts are split on '/' so a pair compares part by part; a different number of parts
    // counts as different.
    const QStringList a = aA.split(u'/');
    const QStringList b = aB.split(u'/');
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const std::optional<TDecimal> x = TDecimal::Parse(a[i]);
        const std::optional<TDecimal> y = TDecimal::Parse(b[i]);
        // A part that does not parse as a number makes the whole comparison false, so non-numeric
        // items keep whatever the frame wrote.
        if (!x || !y || !(*x == *y))
            return false;
    }
    return true;
}

} // namespace

void TTicketFrame::SaveTicket(bool Force)
{
    if (!fHolder || !fTicket)
        return;
    // A read-only ticket keeps every negotiated item as it is; only the private comment is
    // written.
    if (fHolder->IsTicketReadOnly()) {
        fTicket->SetItemValue(tiPrivateCom, fPrivateComMemo->toPlainText());
        return;
    }
    // Force, which MatchesCounterparty passes, lets a confirmed ticket be written in full.
    const bool canEdit = fHolder->GetConfirmationStatus().IsEmpty() || Force;
    // A number the fields show reformatted (a received "1000000" as 1,000,000.00) goes back as it
    // stood: saving a ticket the dealer did not touch must not report changes to the counterparty.
    std::array<QString, kTicketItemCount> before;
    // Taken before anything is blanked, so it holds the values the ticket had on entry.
    for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i)
        before[i] = fTicket->ItemValue(TTicketItem(i));
    if (canEdit) {
        fTicket->SetDealType(GetSelectedDealType());
        // Blanked first so that a value the current type's frame does not write cannot survive
        // from another deal type. With canEdit false they stay as they are.
        for (TTicketItem item : {tiCurrency, tiRate, tiSum1, tiSum1CC, tiSum2, tiSum2CC, tiDate1, tiDate2, tiDate3,
                                 tiSwapDiff, tiBase, tiOurDetails2, tiDealDate, tiDeliveryDate, tiPaymentDate})
            fTicket->SetItemValue(item, QString());
    }
    // The frame writes its own fields; canEdit tells it whether the negotiated ones may change.
    if (TTicketBaseFrame* frame = CurrentTypeFrame())
        frame->SaveTicket(canEdit);
    if (canEdit) {
        fTicket->SetItemValue(tiCom1, fComment1Edit->text());
        fTicket->SetItemValue(tiCom2, fComment2Edit->text());
        for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i) {
            const auto item = TTicketItem(i);
            // For example, a snapshot of "1000000" and a freshly written "1000000.00" differ as
            // text but match as numbers, so "1000000" is restored and no change shows. "1000000"
            // against "2000000" keeps the new value.
            if (fTicket->ItemValue(item) != before[i] && SameNumbers(fTicket->ItemValue(item), before[i]))
                fTicket->SetItemValue(item, before[i]);
        }
    }
    // Written on every path that has a holder and a ticket, whatever the confirmation state.
    fTicket->SetItemValue(tiPrivateCom, fPrivateComMemo->toPlainText());
}

bool TTicketFrame::AllSignificantFieldsAreFilled()
{
    TTicketBaseFrame* frame = CurrentTypeFrame();
    if (!fTicket || !frame)
        return false;
    // Detail 1 counts as required only when a holder says so; with no holder it is not required.
    return frame->IsFieldsFilled(fHolder && fHolder->IsDetails1Required());
}

void TTicketFrame::DiscardTicketChanges()
{
    if (!fTicket)
        return;
    fTicket->DiscardChanges();
    // Reloads the controls from the reverted ticket, keeping the same holder.
    SetTicket(fTicket, fHolder);
}

bool TTicketFrame::MatchesCounterparty(TTicketItems& MismatchedItems)
{
    // Force writes every control even into a confirmed ticket, so the comparison sees what the
    // dealer sees now. With no ticket the list is empty and the result is true.
    SaveTicket(true);
    MismatchedItems = fTicket ? fTicket->GetChangedItems() : TTicketItems();
    return MismatchedItems.IsEmpty();
}

void TTicketFrame::NotifyEditing()
{
    // Writes made during a SetTicket or ClearOtherFrames scope are not reported; with no holder
    // there is no one to tell.
    if (fInSetTicket == 0 && fHolder)
        fHolder->SetTicketIsChanging(true);
}
