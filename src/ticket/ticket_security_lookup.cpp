/*
 * A line edit for security codes that offers matching securities in a drop-down table. A
 * process-wide securities model, installed by SetTicketSecuritiesModel or else an empty model with
 * the expected headers, feeds TSecurityFilterModel. That proxy keeps only the code, short name and
 * full name columns, and only the rows that contain the typed text. A QCompleter shows the proxy
 * in a tree view, and THighlightDelegate bolds the matched part. Typing filters the rows and opens
 * the popup, picking a row writes its code into the field, and fPicking stops that write from
 * filtering again.
 */
#include "ticket/ticket_security_lookup.h"

#include "i18n/translate.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

QPointer<QAbstractItemModel>& InstalledModel()
{
    // QPointer becomes null when the model is destroyed, and TicketSecuritiesModel then creates an
    // empty model again.
    static QPointer<QAbstractItemModel> model;
    return model;
}

// Source columns of the code, the short name and the full name.
struct TSecurityColumns {
    // These defaults are used when the header lacks a name; they match the empty model's order.
    int Code = 0;
    int Short = 2;
    int Full = 1;
};

TSecurityColumns FindColumns(const QAbstractItemModel* model)
{
    TSecurityColumns columns;
    // Header names compare case-insensitively, and a later duplicate header wins.
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString name = model->headerData(c, Qt::Horizontal).toString();
        if (name.compare(QLatin1String("SECURITYID"), Qt::CaseInsensitive) == 0)
            columns.Code = c;
        else if (name.compare(QLatin1String("SHORTNAME"), Qt::CaseInsensitive) == 0)
            columns.Short = c;
        else if (name.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
            columns.Full = c;
    }
    return columns;
}

// Paints a cell with the part that matches the filter in bold on the highlight colour.
class THighlightDelegate final : public QStyledItemDelegate {
public:
    // Holds a pointer to the filter's pattern, not a copy, so each repaint sees the current
    // filter; the pattern's owner must outlive the delegate.
    THighlightDelegate(const QString* pattern, QObject* parent) : QStyledItemDelegate(parent), fPattern(pattern) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With an empty pattern or no match the default painting is used, and only the first match
        // is highlighted.
        const qsizetype at = fPattern->isEmpty() ? -1 : text.indexOf(*fPattern, 0, Qt::CaseInsensitive);
        if (at < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cleared text lets drawControl paint the background, selection and icon; the text is
        // then drawn in three runs.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
        const QString before = text.left(at);
        const QString match = text.mid(at, fPattern->size());
        const QString after = text.mid(at + fPattern->size());
        QFont bold = opt.font;
        bold.setBold(true);
        const QFontMetrics plainMetrics(opt.font);
        const QFontMetrics boldMetrics(bold);
        const bool selected = opt.state & QStyle::State_Selected;
        const QColor textColor = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setClipRect(area);
        int x = area.left();
        painter->setPen(textColor);
        painter->setFont(opt.font);
        painter->drawText(QRect(x, area.top(), area.width(), area.height()), Qt::AlignVCenter | Qt::AlignLeft, before);
        // before advances in plain metrics and the match in bold metrics, so the runs do not
        // overlap.
        x += plainMetrics.horizontalAdvance(before);
        const int matchWidth = boldMetrics.horizontalAdvance(match);
        // The light highlight is drawn only on unselected rows, whose background is not already
        // the highlight colour.
        if (!selected)
            painter->fillRect(QRect(x, area.top() + 1, matchWidth, area.height() - 2),
                              opt.palette.color(QPalette::Highlight).lighter(170));
        painter->setFont(bold);
        painter->drawText(QRect(x, area.top(), area.width(), area.height()), Qt::AlignVCenter | Qt::AlignLeft, match);
        x += matchWidth;
        painter->setFont(opt.font);
        painter->drawText(QRect(x, area.top(), area.width(), area.height()), Qt::AlignVCenter | Qt::AlignLeft, after);
        painter->restore();
    }

private:
    const QString* fPattern;
};

} // namespace

QAbstractItemModel* TicketSecuritiesModel()
{
    QPointer<QAbstractItemModel>& model = InstalledModel();
    if (!model) {
        // The model is parented to the application, and its headers are the names FindColumns
        // looks for.
        auto* empty = new QStandardItemModel(0, 6, qApp);
        empty->setHorizontalHeaderLabels({QStringLiteral("SECURITYID"), QStringLiteral("NAME"),
                                          QStringLiteral("SHORTNAME"), QStringLiteral("SECTYPE"),
                                          QStringLiteral("PREVWAPRICE"), QStringLiteral("ACCINT")});
        model = empty;
    }
    return model;
}

void SetTicketSecuritiesModel(QAbstractItemModel* Model)
{
    // The model is not owned here, and existing edits rebind to it on their next Filter.
    InstalledModel() = Model;
}

// The code, short name and full name columns of the securities, rows whose texts contain the
// filter (letter case ignored). Other columns are left out.
class TSecurityFilterModel final : public QSortFilterProxyModel {
public:
    explicit TSecurityFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

    void Bind(QAbstractItemModel* source)
    {
        // The columns are found before setSourceModel, so filterAcceptsColumn sees them during the
        // reset.
        fColumns = FindColumns(source);
        setSourceModel(source);
    }

    void SetPattern(const QString& pattern)
    {
        fPattern = pattern.trimmed();
        // The rows are filtered again with the trimmed pattern.
        invalidateFilter();
    }
    const QString& Pattern() const { return fPattern; }

    // Proxy columns of the code, the short and the full name.
    // The kept columns stay in the table's order.
    int ProxyColumn(int sourceColumn) const
    {
        // With Code 0, Full 1 and Short 2, this gives 0 for Code, 1 for Full and 2 for Short.
        int column = 0;
        for (int kept : {fColumns.Code, fColumns.Short, fColumns.Full})
            column += kept < sourceColumn ? 1 : 0;
        return column;
    }
    const TSecurityColumns& Columns() const { return fColumns; }

    void SetCaptions(const QStringList& captions)
    {
        fCaptions = captions;
        // The signal lets an open view redraw its captions.
        if (columnCount() > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Captions replace the headers only when there are exactly three; otherwise the source
        // headers show.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && fCaptions.size() == 3) {
            if (section == ProxyColumn(fColumns.Code))
                return fCaptions.at(0);
            if (section == ProxyColumn(fColumns.Short))
                return fCaptions.at(1);
            if (section == ProxyColumn(fColumns.Full))
                return fCaptions.at(2);
        }
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

protected:
    bool filterAcceptsColumn(int column, const QModelIndex&) const override
    {
        return column == fColumns.Code || column == fColumns.Short || column == fColumns.Full;
    }

    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // An empty pattern keeps every row.
        if (fPattern.isEmpty())
            return true;
        for (int column : {fColumns.Code, fColumns.Short, fColumns.Full}) {
            if (sourceModel()->index(row, column, parent).data().toString().contains(fPattern, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

private:
    QString fPattern;
    QStringList fCaptions;
    TSecurityColumns fColumns;
};

TSecurityLookupEdit::TSecurityLookupEdit(QWidget* parent) : QLineEdit(parent)
{
    // The filter is bound before LocalizeCaptions, which needs its columns.
    fFilter = new TSecurityFilterModel(this);
    fFilter->Bind(TicketSecuritiesModel());
    LocalizeCaptions();
    fView = new QTreeView;
    fView->setObjectName(QStringLiteral("SecurityList"));
    fView->setRootIsDecorated(false);
    fView->setUniformRowHeights(true);
    fView->setItemDelegate(new THighlightDelegate(&fFilter->Pattern(), fView));
    fView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fView->header()->setStretchLastSection(false);
    fCompleter = new QCompleter(fFilter, this);
    // The completer shows every row of the proxy unfiltered, because the proxy does the filtering
    // itself.
    fCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    fCompleter->setPopup(fView); // the completer owns the view now
    fCompleter->setMaxVisibleItems(50);
    fCompleter->setWidget(this);
    connect(fCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this, &TSecurityLookupEdit::Pick);

    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("SecurityListAction"));
    // The drop-down button clears the filter and shows the whole list.
    connect(drop, &QAction::triggered, this, [this] {
        Filter(QString());
        ShowPopup();
    });

    connect(this, &QLineEdit::textChanged, this, &TSecurityLookupEdit::ValueChanged);
    // textEdited comes only from edits, including insert in Pick, which fPicking makes the handler
    // skip.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        Q_EMIT EditingStarted();
        if (fPicking)
            return;
        Filter(text);
        // The popup opens only when rows match and the text is not blank; otherwise the view is
        // hidden.
        if (fFilter->rowCount() > 0 && !text.trimmed().isEmpty())
            ShowPopup();
        else
            fView->hide();
    });
}

void TSecurityLookupEdit::LocalizeCaptions()
{
    // The captions are translated as one newline-separated text, then padded or cut to three.
    const QString captions = Translator().Translate(QStringLiteral("TSecurityLookupEdit"), QStringLiteral("Columns"),
                                                    QStringLiteral("Security code\nShort name\nFull name"));
    QStringList lines = captions.split(u'\n');
    while (lines.size() < 3)
        lines.append(QString());
    fFilter->SetCaptions(lines.mid(0, 3));
}

void TSecurityLookupEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        LocalizeCaptions();
}

void TSecurityLookupEdit::Filter(const QString& text)
{
    // The program may have installed its securities since this field was made.
    if (fFilter->sourceModel() != TicketSecuritiesModel())
        fFilter->Bind(TicketSecuritiesModel());
    fFilter->SetPattern(text);
    // The completion column is the proxy's code column, where Pick reads the code.
    fCompleter->setCompletionColumn(fFilter->ProxyColumn(fFilter->Columns().Code));
    // Code, short name, full name, whatever order the table keeps them in.
    QHeaderView* header = fView->header();
    const int order[3] = {fFilter->ProxyColumn(fFilter->Columns().Code), fFilter->ProxyColumn(fFilter->Columns().Short),
                          fFilter->ProxyColumn(fFilter->Columns().Full)};
    for (int visual = 0; visual < 3; ++visual) {
        if (order[visual] >= 0 && header->visualIndex(order[visual]) != visual)
            header->moveSection(header->visualIndex(order[visual]), visual);
    }
}

int TSecurityLookupEdit::OfferedCount() const
{
    return fFilter->rowCount();
}

void TSecurityLookupEdit::ShowPopup()
{
    // A read-only or disabled field never opens the list.
    if (isReadOnly() || !isEnabled())
        return;
    QRect rect = this->rect();
    int width = 0;
    // The width is each of the three sections' size hints plus 8 pixels, plus the scroll bar, and
    // is never narrower than the field.
    for (int c = 0; c < 3; ++c)
        width += fView->header()->sectionSizeHint(c) + 8;
    rect.setWidth(std::max(rect.width(), width + fView->verticalScrollBar()->sizeHint().width()));
    fCompleter->complete(rect);
}

void TSecurityLookupEdit::Pick(const QModelIndex& index)
{
    // The completer hands an index of its own model; the row's code is in the completion column.
    const QString code = index.siblingAtColumn(fCompleter->completionColumn()).data().toString();
    // An empty code or a read-only field leaves the text unchanged.
    if (code.isEmpty() || isReadOnly())
        return;
    fPicking = true;
    // selectAll then insert replaces the whole text as one edit.
    selectAll();
    insert(code);
    fPicking = false;
}

void TSecurityLookupEdit::keyPressEvent(QKeyEvent* event)
{
    // F4, Alt+Down, or Down while the list is hidden all open the list.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) ||
        (event->key() == Qt::Key_Down && !fView->isVisible())) {
        event->accept();
        // The drop-down button and Alt+Down show the whole list, as a closed box would.
        Filter(event->key() == Qt::Key_Down && !(event->modifiers() & Qt::AltModifier) ? text() : QString());
        ShowPopup();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
