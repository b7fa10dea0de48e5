/*
 * Keeps a process-wide map from upper-cased deal-type code to factory and builds frames from it.
 * CreateFrame runs the factory and then Initialize, which adds a stretch row below the last row,
 * localises the frame and calls InitRepository. The base lays out rows of caption and field in a
 * two-column grid, and BeginGroup sends new rows into a titled group's grid until EndGroup. Each
 * New… helper names its editor and connects the editor's editing signal to TicketFieldEditing,
 * which passes it on to the host's FieldEditing. A length validator and a helper that keeps
 * unfocused line edits scrolled to their start sit beside the class.
 */
#include "ticket/frame_ticket_base.h"

#include "i18n/widget_texts.h"
#include "ticket/ticket.h"
#include "ticket/ticket_codes.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include <map>

namespace {

// A received text longer than the limit may still be shortened.
class TMaxLengthValidator final : public QValidator {
public:
    // The edit is the validator's parent, so the validator lives as long as the edit.
    TMaxLengthValidator(int maxLength, QLineEdit* edit) : QValidator(edit), fMaxLength(maxLength)
    {
        // The line edit changes its text before it asks; what it showed before is kept here.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { fShown = text; });
    }

    State validate(QString& input, int&) const override
    {
        // Refused only when the input is over the limit and longer than what was shown. With a
        // limit of 150 and a received 200-character text, deleting to 199 is accepted, while
        // typing a 201st character is refused. Typing past 150 from a short text is refused as
        // usual.
        return input.size() > fMaxLength && input.size() > fShown.size() ? Invalid : Acceptable;
    }

private:
    QString fShown;
    int fMaxLength;
};

std::map<QString, TTicketBaseFrame::TFactory>& FrameRegistry()
{
    // Built on first use, so it exists before the first RegisterFrame call whenever that call
    // comes.
    static std::map<QString, TTicketBaseFrame::TFactory> registry;
    return registry;
}

} // namespace

namespace {
// Long captions (Russian ones above all) wrap rather than squeeze the fields of a 370-pixel frame;
// short ones keep to one line.
constexpr int kCaptionWidth = 140;
constexpr int kCaptionColumn = 128;

QLabel* NewCaption(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    // Wrapping plus the width cap make a long caption grow taller instead of pushing the field
    // column aside.
    label->setWordWrap(true);
    label->setMaximumWidth(kCaptionWidth);
    return label;
}
} // namespace

void LimitTextLength(QLineEdit* Edit, int MaxLength)
{
    Edit->setValidator(new TMaxLengthValidator(MaxLength, Edit));
}

void ShowTextFromItsStart(QLineEdit* Edit)
{
    // Edit is the connection's context, so the connection ends with the edit. The reset happens
    // only while the edit is unfocused, so the cursor of a dealer who is typing stays put.
    QObject::connect(Edit, &QLineEdit::textChanged, Edit, [Edit] {
        if (!Edit->hasFocus())
            Edit->setCursorPosition(0);
    });
}

void TTicketBaseFrame::RegisterFrame(const QString& DealType, TFactory Factory)
{
    // Upper-casing here and in CreateFrame makes "fx" and "FX" the same key; operator[] overwrites
    // an earlier factory.
    FrameRegistry()[DealType.toUpper()] = std::move(Factory);
}

TTicketBaseFrame* TTicketBaseFrame::CreateFrame(QWidget* Owner, const QString& DealType, ITicketFrameHost* Host)
{
    const auto found = FrameRegistry().find(DealType.toUpper());
    if (found == FrameRegistry().end())
        throw ETicketFrameError(QStringLiteral("No ticket frame for deal type \"%1\"").arg(DealType));
    // Initialize runs only after the derived constructor has finished, so the virtual
    // InitRepository reaches the derived class and the stretch row goes below every row it added.
    TTicketBaseFrame* frame = found->second(Owner, Host);
    frame->Initialize();
    return frame;
}

TTicketBaseFrame::TTicketBaseFrame(QWidget* Owner, ITicketFrameHost* Host) : TBaseFrame(Owner), fHost(Host)
{
    // fGrid holds the frame's own rows; fRows starts out as fGrid and is redirected by BeginGroup.
    fGrid = new QGridLayout(this);
    fGrid->setContentsMargins(4, 4, 4, 4);
    fGrid->setHorizontalSpacing(6);
    fGrid->setVerticalSpacing(4);
    // The field column takes all spare width; the caption column keeps a minimum.
    fGrid->setColumnStretch(1, 1);
    fGrid->setColumnMinimumWidth(0, kCaptionColumn);
    fRows = fGrid;
}

void TTicketBaseFrame::Initialize()
{
    // An empty stretching row after the last row keeps the rows packed at the top.
    fGrid->setRowStretch(fGrid->rowCount(), 1);
    LocalizeControls(this);
    InitRepository();
}

void TTicketBaseFrame::changeEvent(QEvent* event)
{
    TBaseFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        LocalizeControls(this);
        // Lets a derived frame re-apply captions it sets itself, after the shared localisation.
        CaptionsLocalized();
    }
}

void TTicketBaseFrame::TicketFieldEditing()
{
    if (fHost)
        fHost->FieldEditing();
}

template <class T>
T* TTicketBaseFrame::Named(T* widget, const char* name)
{
    // AddRow and AddPairRow derive label names from this name, so the field must be named before
    // its row is added.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

TcxDateEdit* TTicketBaseFrame::NewDateEdit(const char* Name)
{
    auto* edit = Named(new TcxDateEdit(this), Name);
    connect(edit, &TcxDateEdit::EditingStarted, this, &TTicketBaseFrame::TicketFieldEditing);
    return edit;
}

namespace {
constexpr int kPriceDecimals = 6;
constexpr int kQtyDecimals = 0;
constexpr int kRateDecimals = 4;
constexpr int kValueDecimals = 2;
const char* const kRatePattern = ",0.00##";
} // namespace

// Expands inside each New…Edit using its Name parameter: 6 decimals for price, 0 for quantity, 4
// with a pattern for rate, 2 for value. Only swap edits accept a sign.
#define KOVI_AMOUNT_EDIT(decimals, pattern, signAllowed)                                                           \
    auto* edit = Named(new TcxCurrencyEdit(decimals, QLatin1String(pattern), signAllowed, this), Name);           \
    connect(edit, &TcxCurrencyEdit::EditingStarted, this, &TTicketBaseFrame::TicketFieldEditing);                 \
    return edit

TcxCurrencyEdit* TTicketBaseFrame::NewPriceEdit(const char* Name) { KOVI_AMOUNT_EDIT(kPriceDecimals, "", false); }
TcxCurrencyEdit* TTicketBaseFrame::NewQtyEdit(const char* Name) { KOVI_AMOUNT_EDIT(kQtyDecimals, "", false); }
TcxCurrencyEdit* TTicketBaseFrame::NewRateEdit(const char* Name) { KOVI_AMOUNT_EDIT(kRateDecimals, kRatePattern, false); }
TcxCurrencyEdit* TTicketBaseFrame::NewSwapEdit(const char* Name) { KOVI_AMOUNT_EDIT(kPriceDecimals, "", true); }
TcxCurrencyEdit* TTicketBaseFrame::NewValueEdit(const char* Name) { KOVI_AMOUNT_EDIT(kValueDecimals, "", false); }

#undef KOVI_AMOUNT_EDIT

TTicketComboBox* TTicketBaseFrame::NewList(const char* Name, TTicketComboBox::TKind Kind)
{
    auto* box = Named(new TTicketComboBox(Kind, this), Name);
    connect(box, &TTicketComboBox::EditingStarted, this, &TTicketBaseFrame::TicketFieldEditing);
    return box;
}

TTicketComboBox* TTicketBaseFrame::NewCurrencyBox(const char* Name)
{
    TTicketComboBox* box = NewList(Name, TTicketComboBox::kCodes);
    for (QStringView code : CurrencyCodes)
        box->AddItem(code.toString());
    // Cleared after filling so that the box starts empty rather than on its first code; the fixed
    // side and base lists are not cleared.
    box->ClearValue();
    return box;
}

TTicketComboBox* TTicketBaseFrame::NewPairBox(const char* Name)
{
    TTicketComboBox* box = NewList(Name, TTicketComboBox::kCodes);
    for (QStringView pair : CurrencyPairs)
        box->AddItem(pair.toString());
    box->ClearValue();
    return box;
}

TTicketComboBox* TTicketBaseFrame::NewBuySellBox(const char* Name)
{
    TTicketComboBox* box = NewList(Name, TTicketComboBox::kFixedList);
    // The item data is the side that SetSide writes into the ticket.
    box->AddItem(QStringLiteral("SELL"), sbSell);
    box->AddItem(QStringLiteral("BUY"), sbBuy);
    return box;
}

TTicketComboBox* TTicketBaseFrame::NewBorrowLendBox(const char* Name)
{
    TTicketComboBox* box = NewList(Name, TTicketComboBox::kFixedList);
    // LEND carries sbSell and BORROW sbBuy, the same values the other side boxes use, so SetSide
    // reads every side box the same way.
    box->AddItem(QStringLiteral("LEND"), sbSell);
    box->AddItem(QStringLiteral("BORROW"), sbBuy);
    return box;
}

TTicketComboBox* TTicketBaseFrame::NewSwapBuySellBox(const char* Name)
{
    TTicketComboBox* box = NewList(Name, TTicketComboBox::kFixedList);
    // BUY/SELL carries sbSell and SELL/BUY carries sbBuy.
    box->AddItem(QStringLiteral("BUY/SELL"), sbSell);
    box->AddItem(QStringLiteral("SELL/BUY"), sbBuy);
    return box;
}

TTicketComboBox* TTicketBaseFrame::NewBaseBox(const char* Name)
{
    TTicketComboBox* box = NewList(Name, TTicketComboBox::kFixedList);
    for (QStringView base : BaseCodes)
        box->AddItem(base.toString());
    return box;
}

TTicketComboBox* TTicketBaseFrame::NewSettleCodeBox(const char* Name)
{
    TTicketComboBox* box = NewList(Name, TTicketComboBox::kFreeList);
    for (QStringView code : SettleCodes)
        box->AddItem(code.toString());
    box->ClearValue();
    return box;
}

TSecurityLookupEdit* TTicketBaseFrame::NewSecurityLookup(const char* Name)
{
    auto* edit = Named(new TSecurityLookupEdit(this), Name);
    ShowTextFromItsStart(edit);
    connect(edit, &TSecurityLookupEdit::EditingStarted, this, &TTicketBaseFrame::TicketFieldEditing);
    return edit;
}

QLineEdit* TTicketBaseFrame::NewDetailsEdit(const char* Name)
{
    auto* edit = Named(new QLineEdit(this), Name);
    // Requisites fields hold at most 150 characters.
    LimitTextLength(edit, 150);
    ShowTextFromItsStart(edit);
    connect(edit, &QLineEdit::textEdited, this, &TTicketBaseFrame::TicketFieldEditing);
    return edit;
}


QLabel* TTicketBaseFrame::AddRow(const QString& Caption, QWidget* Field)
{
    auto* label = NewCaption(Caption, this);
    label->setObjectName(Field->objectName() + QLatin1String("Label"));
    label->setBuddy(Field);
    // The row is appended to the current fRows, which means inside a group while BeginGroup is in
    // effect.
    const int row = fRows->rowCount();
    fRows->addWidget(label, row, 0);
    fRows->addWidget(Field, row, 1);
    return label;
}

QLabel* TTicketBaseFrame::AddPairRow(const QString& Caption, QWidget* First, QWidget* Second)
{
    auto* pair = new QWidget(this);
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* slash = new QLabel(QStringLiteral("/"), pair);
    slash->setObjectName(First->objectName() + QLatin1String("SepLabel"));
    // Both fields move into the row's container, and the caption's buddy is the first one, so the
    // caption's shortcut focuses it.
    First->setParent(pair);
    Second->setParent(pair);
    layout->addWidget(First, 1);
    layout->addWidget(slash);
    layout->addWidget(Second, 1);
    auto* label = NewCaption(Caption, this);
    label->setObjectName(First->objectName() + QLatin1String("Label"));
    label->setBuddy(First);
    const int row = fRows->rowCount();
    fRows->addWidget(label, row, 0);
    fRows->addWidget(pair, row, 1);
    return label;
}

QGroupBox* TTicketBaseFrame::BeginGroup(const char* Name, const QString& Title)
{
    auto* group = Named(new QGroupBox(Title, this), Name);
    // The group owns the new grid; rows go there until EndGroup, and a second BeginGroup simply
    // replaces it. The group spans both columns of the frame's grid.
    fRows = new QGridLayout(group);
    fRows->setContentsMargins(4, 4, 4, 4);
    fRows->setHorizontalSpacing(6);
    fRows->setVerticalSpacing(4);
    fRows->setColumnStretch(1, 1);
    fRows->setColumnMinimumWidth(0, kCaptionColumn - 8);
    fGrid->addWidget(group, fGrid->rowCount(), 0, 1, 2);
    return group;
}

void TTicketBaseFrame::EndGroup()
{
    // Later rows go into the frame's own grid again.
    fRows = fGrid;
}

void TTicketBaseFrame::SetSide(TTicketComboBox* Box, TKoviChatTicket* Ticket)
{
    Ticket->SetSellBuy(TSellBuy(Box->SelectedObject()));
}

bool TTicketBaseFrame::Filled(const QString& Text)
{
    // A text of only whitespace counts as empty.
    return !Text.trimmed().isEmpty();
}
