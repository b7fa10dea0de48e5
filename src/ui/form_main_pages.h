#pragma once
// The main window's centre, built once: the calls and tickets pages with their header (the CALLS
// and TICKETS tabs and the TEST/PROD server labels), and below them the contacts, the negotiations
// with their toolbar, and the place of the talk panel, each side of a splitter the dealer drags.
//
//   CenterDock
//     BlotterSplitter (vertical)
//       BlotterPanel: header (BlotterLabel, TradesLabel, BlotterToolbar, TestSystemLabel, ProdSystemLabel)
//                     pages: BlotterGrid | TradesGrid (one shown)
//       CtrlPanel = TalksSplitter (horizontal)
//         FirmsPanel: header (FirmsLabel, FirmsToolbar), FirmsGrid
//         TalksPanel: header (TalksLabel, TalkToolbar), ChatSplitter: TalkListPanel (TalksGrid) | TalkPanel

#include <QObject>

class QLabel;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QWidget;
class TBlotterView;
class TFirmsView;
class TTalksView;
class TTradesView;

class TMainFormPages : public QObject {
    Q_OBJECT

public:
    // Builds everything as children of aCenterDock.
    explicit TMainFormPages(QWidget* aCenterDock);

    QWidget* CenterDock() const { return fCenterDock; }
    TFirmsView* Firms() const { return fFirms; }
    TTalksView* Talks() const { return fTalks; }
    TBlotterView* Blotter() const { return fBlotter; }
    TTradesView* Trades() const { return fTrades; }

    QWidget* Header() const { return fHeader; }
    QLabel* TestSystemLabel() const { return fTestSystemLabel; }
    QLabel* ProdSystemLabel() const { return fProdSystemLabel; }
    QToolBar* BlotterToolbar() const { return fBlotterToolbar; }
    QToolBar* FirmsToolbar() const { return fFirmsToolbar; }
    QToolBar* TalkToolbar() const { return fTalkToolbar; }
    // The header labels drawn in header colours (CALLS, TICKETS, CONTACTS, NEGOTIATIONS).
    QList<QLabel*> HeaderLabels() const;

    QSplitter* BlotterSplitter() const { return fBlotterSplitter; }
    QSplitter* TalksSplitter() const { return fTalksSplitter; }
    QSplitter* ChatSplitter() const { return fChatSplitter; }
    QWidget* CtrlPanel() const;
    QWidget* FirmsPanel() const { return fFirmsPanel; }
    QWidget* FirmsHeader() const;
    QWidget* TalkListPanel() const { return fTalkListPanel; }
    // The talk panel, or its placeholder until one is given.
    QWidget* TalkPanel() const { return fTalkPanel; }
    // Puts the talk panel in place of the placeholder (which goes).
    void SetTalkPanel(QWidget* aPanel);

    void ShowCallsPage();
    void ShowTicketsPage();
    bool CallsPageShown() const;

    // The tabs in header colours for the page shown, menu colours for the other.
    void ColorizeTabs();

Q_SIGNALS:
    void pageChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildBlotterPanel();
    QWidget* BuildFirmsPanel();
    QWidget* BuildTalksPanel();

    QWidget* fCenterDock;
    QWidget* fHeader = nullptr;
    QLabel* fBlotterLabel = nullptr;
    QLabel* fTradesLabel = nullptr;
    QLabel* fFirmsLabel = nullptr;
    QLabel* fTalksLabel = nullptr;
    QLabel* fTestSystemLabel = nullptr;
    QLabel* fProdSystemLabel = nullptr;
    QToolBar* fBlotterToolbar = nullptr;
    QToolBar* fFirmsToolbar = nullptr;
    QToolBar* fTalkToolbar = nullptr;
    QStackedWidget* fPages = nullptr;
    TBlotterView* fBlotter = nullptr;
    TTradesView* fTrades = nullptr;
    TFirmsView* fFirms = nullptr;
    TTalksView* fTalks = nullptr;
    QSplitter* fBlotterSplitter = nullptr;
    QSplitter* fTalksSplitter = nullptr;
    QSplitter* fChatSplitter = nullptr;
    QWidget* fFirmsPanel = nullptr;
    QWidget* fTalkListPanel = nullptr;
    QWidget* fTalkPanel = nullptr;
};
