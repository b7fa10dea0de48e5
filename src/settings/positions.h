#pragma once
// Window and panel geometry: the sizes of the main window's panels (unscaled pixels), where the
// web chat is docked, and the bounds and state of the main and chat windows.

#include <QRect>
#include <QString>

class QWidget;
class TXmlElement;

class TFormPosition {
public:
    enum : int { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

    // aFormName names the element and the legacy registry key ("MainForm", "ChatForm").
    explicit TFormPosition(QString aFormName);

    const QString& FormName() const { return fFormName; }
    int Left() const { return fLeft; }
    int Top() const { return fTop; }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    int WindowState() const { return fWindowState; }
    // False until a position was loaded or saved.
    bool Initialized() const { return fInitialized; }
    // Sets every value and marks the position initialised.
    void SetBounds(int aLeft, int aTop, int aWidth, int aHeight, int aWindowState);

    void Reset();
    // Initialised only by an element with all five values (empty ones take the work area's and
    // 0); else, for a named form, by a legacy registry key that holds all five.
    void Load(const TXmlElement* Source, const QRect& WorkArea);
    // The values only when initialised.
    void Save(TXmlElement& Target) const;

    // Defined in the GUI library (settings/form_position_widget.cpp).
    // False when not initialised; a minimised or unknown state restores as normal.
    bool LoadPosition(QWidget* Target) const;
    // The normal bounds and the state (minimised stored as normal); marks it initialised.
    void SavePosition(const QWidget* Source);

    bool operator==(const TFormPosition&) const = default;

private:
    bool LoadFromRegistry();

    QString fFormName;
    int fLeft = 0;
    int fTop = 0;
    int fWidth = 0;
    int fHeight = 0;
    int fWindowState = wsNormal;
    bool fInitialized = false;
};

class TPositions {
public:
    using TFormPosition = ::TFormPosition;

    TPositions();

    // Sizes of the designed layout, given by the main window before loading.
    int Default_FirmsPanelWidth() const { return fDefault_FirmsPanelWidth; }
    void SetDefault_FirmsPanelWidth(int Value) { fDefault_FirmsPanelWidth = Value; }
    int Default_TalksPanelWidth() const { return fDefault_TalksPanelWidth; }
    void SetDefault_TalksPanelWidth(int Value) { fDefault_TalksPanelWidth = Value; }
    int Default_TicketPanelWidth() const { return fDefault_TicketPanelWidth; }
    void SetDefault_TicketPanelWidth(int Value) { fDefault_TicketPanelWidth = Value; }
    int Default_CtrlPanelHeight() const { return fDefault_CtrlPanelHeight; }
    void SetDefault_CtrlPanelHeight(int Value) { fDefault_CtrlPanelHeight = Value; }
    int Default_RightDockWidth() const { return fDefault_RightDockWidth; }
    void SetDefault_RightDockWidth(int Value) { fDefault_RightDockWidth = Value; }
    int Default_LeftDockWidth() const { return fDefault_LeftDockWidth; }
    void SetDefault_LeftDockWidth(int Value) { fDefault_LeftDockWidth = Value; }
    // What an empty form value falls back to: the screen's work area, given by the main window.
    const QRect& WorkArea() const { return fWorkArea; }
    void SetWorkArea(const QRect& Value) { fWorkArea = Value; }

    int CtrlPanelHeight() const { return fCtrlPanelHeight; }
    void SetCtrlPanelHeight(int Value) { fCtrlPanelHeight = Value; }
    int FirmsPanelWidth() const { return fFirmsPanelWidth; }
    void SetFirmsPanelWidth(int Value) { fFirmsPanelWidth = Value; }
    int TalksPanelWidth() const { return fTalksPanelWidth; }
    void SetTalksPanelWidth(int Value) { fTalksPanelWidth = Value; }
    int TicketPanelWidth() const { return fTicketPanelWidth; }
    void SetTicketPanelWidth(int Value) { fTicketPanelWidth = Value; }
    int LeftDockWidth() const { return fLeftDockWidth; }
    void SetLeftDockWidth(int Value) { fLeftDockWidth = Value; }
    int RightDockWidth() const { return fRightDockWidth; }
    void SetRightDockWidth(int Value) { fRightDockWidth = Value; }
    // Low seven bits: 0 undecided, 1 left dock, 2 right dock, 3 own window; bit 7: visible.
    quint32 ChatDockPosition() const { return fChatDockPosition; }
    void SetChatDockPosition(quint32 Value) { fChatDockPosition = Value; }
    TFormPosition& MainForm() { return fMainForm; }
    const TFormPosition& MainForm() const { return fMainForm; }
    TFormPosition& ChatForm() { return fChatForm; }
    const TFormPosition& ChatForm() const { return fChatForm; }

    void Reset();
    void Load(const TXmlElement* Source);
    void Save(TXmlElement& Target) const;

    bool operator==(const TPositions&) const = default;

private:
    int fDefault_FirmsPanelWidth = 0;
    int fDefault_TalksPanelWidth = 0;
    int fDefault_TicketPanelWidth = 0;
    int fDefault_CtrlPanelHeight = 0;
    int fDefault_RightDockWidth = 0;
    int fDefault_LeftDockWidth = 0;
    QRect fWorkArea{0, 0, 1024, 768};
    int fCtrlPanelHeight = 0;
    int fFirmsPanelWidth = 0;
    int fTalksPanelWidth = 0;
    int fTicketPanelWidth = 0;
    int fLeftDockWidth = 0;
    int fRightDockWidth = 0;
    quint32 fChatDockPosition = 0;
    TFormPosition fMainForm;
    TFormPosition fChatForm;
};
