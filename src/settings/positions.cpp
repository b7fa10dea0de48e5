/*
 * Reads and writes window and panel geometry as XML child elements named by the keys below.
 * TPositions holds the panel sizes, their designed defaults, the chat dock code and two
 * TFormPosition records. Its Load and Save handle the sizes as signed 32-bit values and the dock
 * code as unsigned, then pass each form the child element named after it. A TFormPosition takes
 * its bounds only from a complete element or, failing that, from the legacy registry, and writes
 * itself only once initialised. The work area and the defaults must be set before Reset or Load
 * for their fallbacks to mean anything.
 */
#include "settings/positions.h"

#include "settings/legacy_registry.h"
#include "settings/xml_values.h"

namespace {

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kWindowState = QStringLiteral("WindowState");

const QString kCtrlPanelHeight = QStringLiteral("CtrlPanelHeight");
const QString kFirmsPanelWidth = QStringLiteral("FirmsPanelWidth");
const QString kTalksPanelWidth = QStringLiteral("TalksPanelWidth");
const QString kTicketPanelWidth = QStringLiteral("TicketPanelWidth");
const QString kLeftDockWidth = QStringLiteral("LeftDockWidth");
const QString kRightDockWidth = QStringLiteral("RightDockWidth");
const QString kChatDockPosition = QStringLiteral("ChatDockPosition");

} // namespace

TFormPosition::TFormPosition(QString aFormName) : fFormName(std::move(aFormName)) {}

void TFormPosition::SetBounds(int aLeft, int aTop, int aWidth, int aHeight, int aWindowState)
{
    fLeft = aLeft;
    fTop = aTop;
    fWidth = aWidth;
    fHeight = aHeight;
    fWindowState = aWindowState;
    fInitialized = true;
}

void TFormPosition::Reset()
{
    // Clearing fInitialized makes Save write nothing until SetBounds runs again.
    fLeft = fTop = fWidth = fHeight = 0;
    fWindowState = wsNormal;
    fInitialized = false;
}

void TFormPosition::Load(const TXmlElement* Source, const QRect& WorkArea)
{
    // One missing child rejects the whole element: with Left, Top, Width and Height present but no
    // WindowState, nothing is taken from XML and the registry is tried.
    const bool complete = Source && Source->Child(kLeft) && Source->Child(kTop) && Source->Child(kWidth) &&
                          Source->Child(kHeight) && Source->Child(kWindowState);
    if (complete) {
        SetBounds(ReadChildValue(*Source, kLeft, qint32(WorkArea.left())),
                  ReadChildValue(*Source, kTop, qint32(WorkArea.top())),
                  ReadChildValue(*Source, kWidth, qint32(WorkArea.width())),
                  ReadChildValue(*Source, kHeight, qint32(WorkArea.height())),
                  ReadChildValue(*Source, kWindowState, qint32(wsNormal)));
        return;
    }
    // A failed registry read leaves the current values, so a form that was reset stays
    // uninitialised.
    if (!fFormName.isEmpty())
        LoadFromRegistry();
}

bool TFormPosition::LoadFromRegistry()
{
    const TLegacyRegistry registry;
    // For the main form the key is kLegacyInterfaceKey followed by "/MainForm".
    const QString key = kLegacyInterfaceKey + u'/' + fFormName;
    const auto left = registry.ReadInteger(key, kLeft);
    const auto top = registry.ReadInteger(key, kTop);
    const auto width = registry.ReadInteger(key, kWidth);
    const auto height = registry.ReadInteger(key, kHeight);
    const auto state = registry.ReadInteger(key, kWindowState);
    // All or nothing: one absent value leaves every field as it was.
    if (!left || !top || !width || !height || !state)
        return false;
    SetBounds(*left, *top, *width, *height, *state);
    return true;
}

void TFormPosition::Save(TXmlElement& Target) const
{
    // The element TPositions::Save adds for this form then stays empty, so the next Load finds it
    // incomplete and falls back to the registry.
    if (!fInitialized)
        return;
    WriteChildValue(Target, kLeft, qint32(fLeft));
    WriteChildValue(Target, kTop, qint32(fTop));
    WriteChildValue(Target, kWidth, qint32(fWidth));
    WriteChildValue(Target, kHeight, qint32(fHeight));
    WriteChildValue(Target, kWindowState, qint32(fWindowState));
}

TPositions::TPositions() : fMainForm(QStringLiteral("MainForm")), fChatForm(QStringLiteral("ChatForm"))
{
    // The defaults are still 0 here; Reset must run again after the SetDefault_* calls to give the
    // designed layout.
    Reset();
}

void TPositions::Reset()
{
    fCtrlPanelHeight = fDefault_CtrlPanelHeight;
    fFirmsPanelWidth = fDefault_FirmsPanelWidth;
    fTalksPanelWidth = fDefault_TalksPanelWidth;
    fTicketPanelWidth = fDefault_TicketPanelWidth;
    fLeftDockWidth = fDefault_LeftDockWidth;
    fRightDockWidth = fDefault_RightDockWidth;
    fChatDockPosition = 0;
    fMainForm.Reset();
    fChatForm.Reset();
}

void TPositions::Load(const TXmlElement* Source)
{
    // A missing element keeps whatever Reset or earlier calls set.
    if (!Source)
        return;
    fCtrlPanelHeight = ReadChildValue(*Source, kCtrlPanelHeight, qint32(fDefault_CtrlPanelHeight));
    fFirmsPanelWidth = ReadChildValue(*Source, kFirmsPanelWidth, qint32(fDefault_FirmsPanelWidth));
    fTalksPanelWidth = ReadChildValue(*Source, kTalksPanelWidth, qint32(fDefault_TalksPanelWidth));
    fTicketPanelWidth = ReadChildValue(*Source, kTicketPanelWidth, qint32(fDefault_TicketPanelWidth));
    fLeftDockWidth = ReadChildValue(*Source, kLeftDockWidth, qint32(fDefault_LeftDockWidth));
    fRightDockWidth = ReadChildValue(*Source, kRightDockWidth, qint32(fDefault_RightDockWidth));
    fChatDockPosition = ReadChildValue(*Source, kChatDockPosition, quint32(0));
    // Child may return null, in which case TFormPosition::Load goes to the registry; fWorkArea
    // supplies the fallbacks for empty bounds.
    fMainForm.Load(Source->Child(fMainForm.FormName()), fWorkArea);
    fChatForm.Load(Source->Child(fChatForm.FormName()), fWorkArea);
}

void TPositions::Save(TXmlElement& Target) const
{
    WriteChildValue(Target, kCtrlPanelHeight, qint32(fCtrlPanelHeight));
    WriteChildValue(Target, kFirmsPanelWidth, qint32(fFirmsPanelWidth));
    WriteChildValue(Target, kTalksPanelWidth, qint32(fTalksPanelWidth));
    WriteChildValue(Target, kTicketPanelWidth, qint32(fTicketPanelWidth));
    WriteChildValue(Target, kLeftDockWidth, qint32(fLeftDockWidth));
    WriteChildValue(Target, kRightDockWidth, qint32(fRightDockWidth));
    WriteChildValue(Target, kChatDockPosition, quint32(fChatDockPosition));
    fMainForm.Save(Target.AddChild(fMainForm.FormName()));
    fChatForm.Save(Target.AddChild(fChatForm.FormName()));
}
