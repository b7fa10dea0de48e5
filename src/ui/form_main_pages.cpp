/*
 * Builds the centre area: a vertical splitter with the calls and tickets pages stacked on top, and
 * below them a horizontal splitter of the contacts panel and the talks panel. The talks panel's
 * own splitter holds the talk list and a placeholder that SetTalkPanel later swaps for the real
 * talk panel, keeping the pane sizes. Each panel is a column of a header row over its content. The
 * CALLS and TICKETS labels act as tabs: the event filter switches the stacked page on a click, and
 * ShowCallsPage or ShowTicketsPage recolours the tabs and emits pageChanged. Widgets get object
 * names so they can be found by name.
 */
#include "ui/form_main_pages.h"

#include "talk/color_values.h"
#include "ui/blotter_view.h"
#include "ui/firms_view.h"
#include "ui/header_row.h"
#include "ui/talks_view.h"
#include "ui/trades_view.h"

#include <QEvent>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QLabel* HeaderLabel(const char* aName, const QString& aText, QWidget* parent)
{
    auto* label = new QLabel(aText, parent);
    label->setObjectName(QString::fromLatin1(aName));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(8, 2, 8, 2);
    // Without an auto-filled background, the Window colour set by ColorizeTabs would not be
    // painted.
    label->setAutoFillBackground(true);
    // As wide as its text in the language shown: QLabel recomputes its hint when the translator
    // sets the text or the font changes, and the header row follows.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

QToolBar* HeaderToolbar(const char* aName, QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(aName));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
}

// A header row: its widgets from the left, then those at the right edge; wrapped onto more lines
// when the panel is narrower than all of them.
QWidget* HeaderRow(const char* aName, std::initializer_list<QWidget*> aLeft, QWidget* parent,
                   std::initializer_list<QWidget*> aRight = {})
{
    auto* header = new QWidget(parent);
    header->setObjectName(QString::fromLatin1(aName));
    // Filled so that the menu colours from ColorizeTabs show behind the whole row.
    header->setAutoFillBackground(true);
    auto* layout = new THeaderRowLayout(header);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    for (QWidget* widget : aLeft)
        layout->AddLeading(widget);
    for (QWidget* widget : aRight)
        layout->AddTrailing(widget);
    return header;
}

QWidget* Column(const char* aName, QWidget* aHeader, QWidget* aContent, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(aName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(aHeader);
    // The content gets all the stretch, so the header keeps its hinted height.
    layout->addWidget(aContent, 1);
    return panel;
}

QSplitter* Splitter(const char* aName, Qt::Orientation aOrientation, QWidget* parent)
{
    auto* splitter = new QSplitter(aOrientation, parent);
    splitter->setObjectName(QString::fromLatin1(aName));
    // Panes cannot be dragged to nothing, so each panel stays reachable.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(5);
    return splitter;
}

} // namespace

TMainFormPages::TMainFormPages(QWidget* aCenterDock) : QObject(aCenterDock), fCenterDock(aCenterDock)
{
    setObjectName(QStringLiteral("MainFormPages"));
    fBlotterSplitter = Splitter("BlotterSplitter", Qt::Vertical, fCenterDock);
    fBlotterSplitter->addWidget(BuildBlotterPanel());
    fTalksSplitter = Splitter("TalksSplitter", Qt::Horizontal, fBlotterSplitter);
    fTalksSplitter->addWidget(BuildFirmsPanel());
    fTalksSplitter->addWidget(BuildTalksPanel());
    // When the window grows, the extra width goes to the talks panel and the contacts keep theirs.
    fTalksSplitter->setStretchFactor(1, 1);
    fBlotterSplitter->addWidget(fTalksSplitter);
    auto* layout = new QVBoxLayout(fCenterDock);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fBlotterSplitter, 1);
    // This sets the first page and the tabs' colours; no slot can be connected to pageChanged yet.
    ShowCallsPage();
}

QWidget* TMainFormPages::BuildBlotterPanel()
{
    fBlotterLabel = HeaderLabel("BlotterLabel", QStringLiteral("CALLS"), fCenterDock);
    fTradesLabel = HeaderLabel("TradesLabel", QStringLiteral("TICKETS"), fCenterDock);
    for (QLabel* tab : {fBlotterLabel, fTradesLabel}) {
        tab->setCursor(Qt::PointingHandCursor);
        // Clicks on the two tabs are handled in eventFilter.
        tab->installEventFilter(this);
    }
    fTestSystemLabel = HeaderLabel("TestSystemLabel", QStringLiteral(" TEST DEALING SERVER "), fCenterDock);
    fProdSystemLabel = HeaderLabel("ProdSystemLabel", QStringLiteral(" PRODUCTION DEALING SERVER "), fCenterDock);
    // Both server labels start hidden.
    fTestSystemLabel->hide();
    fProdSystemLabel->hide();
    fBlotterToolbar = HeaderToolbar("BlotterToolbar", fCenterDock);
    // The tabs and toolbar sit at the left, and the server labels at the right edge.
    fHeader = HeaderRow("BlotterHeader", {fBlotterLabel, fTradesLabel, fBlotterToolbar}, fCenterDock,
                        {fTestSystemLabel, fProdSystemLabel});

    // The calls page is added first and the tickets page second.
    fPages = new QStackedWidget(fCenterDock);
    fPages->setObjectName(QStringLiteral("BlotterContent"));
    fBlotter = new TBlotterView(fPages);
    fTrades = new TTradesView(fPages);
    fPages->addWidget(fBlotter);
    fPages->addWidget(fTrades);
    return Column("BlotterPanel", fHeader, fPages, fCenterDock);
}

QWidget* TMainFormPages::BuildFirmsPanel()
{
    fFirmsLabel = HeaderLabel("FirmsLabel", QStringLiteral("CONTACTS"), fCenterDock);
    fFirmsToolbar = HeaderToolbar("FirmsToolbar", fCenterDock);
    fFirms = new TFirmsView(fCenterDock);
    // The grid's own least width; the panel's is the wider of it and its header's.
    fFirms->setMinimumWidth(120);
    fFirmsPanel = Column("FirmsPanel", HeaderRow("FirmsHeader", {fFirmsLabel, fFirmsToolbar}, fCenterDock), fFirms,
                         fCenterDock);
    return fFirmsPanel;
}

QWidget* TMainFormPages::BuildTalksPanel()
{
    fTalksLabel = HeaderLabel("TalksLabel", QStringLiteral("NEGOTIATIONS"), fCenterDock);
    fTalkToolbar = HeaderToolbar("TalkToolbar", fCenterDock);
    // Its buttons show bold text only, with no icons.
    fTalkToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont bold = fTalkToolbar->font();
    bold.setBold(true);
    fTalkToolbar->setFont(bold);
    fChatSplitter = Splitter("ChatSplitter", Qt::Horizontal, fCenterDock);
    fTalks = new TTalksView(fCenterDock);
    fTalkListPanel = new QWidget(fChatSplitter);
    fTalkListPanel->setObjectName(QStringLiteral("TalkListPanel"));
    // This least width is what LeastWidth in the layout code reads for the talk list.
    fTalkListPanel->setMinimumWidth(120);
    auto* list = new QVBoxLayout(fTalkListPanel);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(fTalks);
    fChatSplitter->addWidget(fTalkListPanel);
    // A placeholder until SetTalkPanel puts the real talk panel in its place.
    fTalkPanel = new QWidget(fChatSplitter);
    fTalkPanel->setObjectName(QStringLiteral("TalkPanelPlace"));
    fChatSplitter->addWidget(fTalkPanel);
    fChatSplitter->setStretchFactor(1, 1);
    return Column("TalksPanel", HeaderRow("TalksHeader", {fTalksLabel, fTalkToolbar}, fCenterDock), fChatSplitter,
                  fCenterDock);
}

QWidget* TMainFormPages::FirmsHeader() const
{
    // The header row is reached through the label's parent; ComputeDefaultLayout reads its size
    // hint for the one-line width.
    return fFirmsLabel->parentWidget();
}

QWidget* TMainFormPages::CtrlPanel() const
{
    // The talks splitter is the lower pane of the blotter splitter, which is the pane
    // CtrlPanelHeight measures.
    return fTalksSplitter;
}

void TMainFormPages::SetTalkPanel(QWidget* aPanel)
{
    const int index = fChatSplitter->indexOf(fTalkPanel);
    // The sizes are taken before the swap and set again after it, so replacing the widget leaves
    // the pane widths unchanged.
    const QList<int> sizes = fChatSplitter->sizes();
    QWidget* old = fChatSplitter->replaceWidget(index, aPanel);
    if (old)
        old->deleteLater();
    fTalkPanel = aPanel;
    // The stretch is set again for the new widget, so the talk panel keeps taking the extra width.
    fChatSplitter->setStretchFactor(index, 1);
    fChatSplitter->setSizes(sizes);
}

QList<QLabel*> TMainFormPages::HeaderLabels() const
{
    return {fBlotterLabel, fTradesLabel, fFirmsLabel, fTalksLabel};
}

void TMainFormPages::ShowCallsPage()
{
    fPages->setCurrentWidget(fBlotter);
    ColorizeTabs();
    Q_EMIT pageChanged();
}

void TMainFormPages::ShowTicketsPage()
{
    fPages->setCurrentWidget(fTrades);
    ColorizeTabs();
    Q_EMIT pageChanged();
}

bool TMainFormPages::CallsPageShown() const
{
    return fPages->currentWidget() == fBlotter;
}

// The shown page's tab gets the header colours and the other tab the menu colours; the header rows
// take the menu colours, so the inactive tab blends into its row.
void TMainFormPages::ColorizeTabs()
{
    const QColor headerBack = ColorOf(QStringLiteral("PageHeaderBackground"));
    const QColor headerText = ColorOf(QStringLiteral("PageHeaderText"));
    const QColor menuBack = ColorOf(QStringLiteral("MenuBackground"));
    const QColor menuText = ColorOf(QStringLiteral("MenuText"));
    const auto paint = [](QWidget* widget, const QColor& back, const QColor& text) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Button, back);
        palette.setColor(QPalette::ButtonText, text);
        widget->setPalette(palette);
    };
    const bool calls = CallsPageShown();
    paint(fBlotterLabel, calls ? headerBack : menuBack, calls ? headerText : menuText);
    paint(fTradesLabel, calls ? menuBack : headerBack, calls ? menuText : headerText);
    for (QLabel* label : {fFirmsLabel, fTalksLabel})
        paint(label, headerBack, headerText);
    for (QWidget* header : {fHeader, fFirmsLabel->parentWidget(), fTalksLabel->parentWidget()})
        paint(header, menuBack, menuText);
}

bool TMainFormPages::eventFilter(QObject* watched, QEvent* event)
{
    // The page switches on release, not press; the event is still passed on to the label.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == fBlotterLabel)
            ShowCallsPage();
        else if (watched == fTradesLabel)
            ShowTicketsPage();
    }
    return QObject::eventFilter(watched, event);
}
