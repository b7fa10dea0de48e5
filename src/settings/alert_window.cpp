/*
 * Shows alert and incoming-call notices as frameless, always-on-top windows that do not take the
 * focus, and keeps them stacked in the screen's bottom right corner. ShowAlert and
 * ShowIncomingCall build a window, route its clicks to the alert manager, and hand it to Add. Add
 * appends it to the oldest-first list, closes the oldest windows beyond MaxWindows, restacks, then
 * shows it. Each window deletes itself on close, and its closing signal makes the manager drop it
 * and restack. Entries are QPointers, so a window destroyed any other way becomes a null entry
 * that Restack purges.
 */
#include "settings/alert_window.h"

#include "i18n/widget_texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int kWindowWidth = 300;
constexpr int kSpacing = 6;
constexpr int kMargin = 12;
constexpr int kMaxWindows = 8;

// Falls back to a 1024x768 area when there is no primary screen.
QRect AvailableArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TAlertWindow::TAlertWindow(const QString& aCaption, const QString& aText, const QPixmap& aImage, int32_t aTalkKey,
                           bool aIncomingCall, int aDisplayTimeMs)
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      fTalkKey(aTalkKey),
      fIncomingCall(aIncomingCall),
      fHideTimer(new QTimer(this))
{
    setObjectName(aIncomingCall ? QStringLiteral("IncomingCallWindow") : QStringLiteral("AlertWindow"));
    // Showing the window leaves the keyboard focus in whatever program the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing deletes the window, so the manager's QPointer to it turns null afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFixedWidth(kWindowWidth);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(aImage);
    image->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* caption = new QLabel(aCaption, this);
    caption->setObjectName(QStringLiteral("Caption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    // Line ends are normalised to "\n", and PlainText shows the text literally rather than as rich
    // text.
    auto* text = new QLabel(QString(aText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    text->setObjectName(QStringLiteral("Text"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);

    auto* words = new QVBoxLayout;
    words->addWidget(caption);
    words->addWidget(text);
    auto* body = new QHBoxLayout;
    body->addWidget(image);
    body->addLayout(words, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addLayout(body);

    if (aIncomingCall) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        const struct {
            const char* name;
            const char* text;
        } kButtons[] = {{"AcceptButton", "Accept"}, {"RejectButton", "Reject"}, {"MuteButton", "Mute"}};
        // The loop index is what buttonClicked emits: 0 Accept, 1 Reject, 2 Mute.
        for (int i = 0; i < 3; ++i) {
            auto* button = new QPushButton(QString::fromLatin1(kButtons[i].text), this);
            button->setObjectName(QString::fromLatin1(kButtons[i].name));
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &QPushButton::clicked, this, [this, i] { Q_EMIT buttonClicked(i); });
            buttons->addWidget(button);
            // The mute button has no use yet.
            button->setVisible(i != 2);
        }
        layout->addLayout(buttons);
    }
    // Runs once every child exists, and again on each LanguageChange in changeEvent.
    LocalizeControls(this);
    adjustSize();

    // A display time of 0 or less never starts the timer, so the window stays until it is clicked
    // or closed.
    fHideTimer->setSingleShot(true);
    connect(fHideTimer, &QTimer::timeout, this, &QWidget::close);
    if (aDisplayTimeMs > 0)
        fHideTimer->start(aDisplayTimeMs);
}

void TAlertWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

void TAlertWindow::closeEvent(QCloseEvent* event)
{
    // Emitted before the base handling, so the manager removes and restacks while this window
    // still exists.
    Q_EMIT closing();
    QFrame::closeEvent(event);
}

void TAlertWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        LocalizeControls(this);
    QFrame::changeEvent(event);
}

TAlertWindowManager::TAlertWindowManager(QObject* parent) : QObject(parent) {}

TAlertWindowManager::~TAlertWindowManager()
{
    // The windows have no parent, so live ones are deleted here; a plain delete runs no
    // closeEvent, so Remove does not alter fWindows mid-loop.
    for (const QPointer<TAlertWindow>& window : std::as_const(fWindows))
        delete window.data();
}

int TAlertWindowManager::MaxWindows() const
{
    if (fMaxWindows > 0)
        return fMaxWindows;
    // What fits above the corner, each window at the height of an incoming-call window.
    const int height = AvailableArea().height() - 2 * kMargin;
    // Worked example: a 768-pixel-high area gives 744 / 116 = 6 windows, while 1080 gives 1056 /
    // 116 = 9, which is clamped to 8.
    return qBound(1, height / (110 + kSpacing), kMaxWindows);
}

QList<TAlertWindow*> TAlertWindowManager::Windows() const
{
    QList<TAlertWindow*> windows;
    // Skips null entries left by windows that are already destroyed.
    for (const QPointer<TAlertWindow>& window : fWindows)
        if (window)
            windows.append(window);
    return windows;
}

QPixmap TAlertWindowManager::Image(int aImageIndex) const
{
    // An installed provider takes precedence; otherwise indices 2, 9 and 24 give the warning icon,
    // 19 the question icon, and all others the information icon.
    if (fImages)
        return fImages(aImageIndex);
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    switch (aImageIndex) {
    case 2:
    case 9:
    case 24: icon = QStyle::SP_MessageBoxWarning; break;
    case 19: icon = QStyle::SP_MessageBoxQuestion; break;
    default: break;
    }
    return QApplication::style()->standardIcon(icon).pixmap(32, 32);
}

void TAlertWindowManager::ShowAlert(const QString& aCaption, const QString& aText, int aImageIndex,
                                    int32_t aTalkKey)
{
    // The display time is taken at creation, so later setter calls do not affect windows already
    // shown.
    auto* window = new TAlertWindow(aCaption, aText, Image(aImageIndex), aTalkKey, false, fAlertDisplayTime);
    connect(window, &TAlertWindow::clicked, this, [this, window] {
        if (fAlerts)
            fAlerts->AlertWindowClick();
        window->close();
    });
    Add(window);
}

void TAlertWindowManager::ShowIncomingCall(const QString& aCaption, const QString& aText, int aImageIndex,
                                           int32_t aTalkKey)
{
    auto* window = new TAlertWindow(aCaption, aText, Image(aImageIndex), aTalkKey, true, fIncomingCallDisplayTime);
    connect(window, &TAlertWindow::buttonClicked, this, [this, window](int index) {
        // Close first: the answer may close this talk's windows itself.
        const int32_t key = window->TalkKey();
        window->close();
        if (fAlerts)
            fAlerts->IncomingCallWindowButtonClick(key, index);
    });
    // Clicking the body of an incoming-call window does not close it; it only brings the
    // application forward.
    connect(window, &TAlertWindow::clicked, this, [this] {
        if (fAlerts)
            fAlerts->BringAppToFront();
    });
    Add(window);
}

void TAlertWindowManager::Add(TAlertWindow* aWindow)
{
    connect(aWindow, &TAlertWindow::closing, this, [this, aWindow] { Remove(aWindow); });
    fWindows.append(aWindow);
    const int limit = MaxWindows();
    // Worked example: with a limit of 3 and a fourth window just appended, the first entry is
    // taken out and closed. Its closing signal then finds nothing to remove and simply restacks.
    while (fWindows.size() > limit) {
        QPointer<TAlertWindow> oldest = fWindows.takeFirst();
        if (oldest)
            oldest->close();
    }
    // Restacking before show makes the new window appear straight away at its final place.
    Restack();
    aWindow->show();
}

void TAlertWindowManager::Remove(TAlertWindow* aWindow)
{
    fWindows.removeAll(QPointer<TAlertWindow>(aWindow));
    Restack();
}

void TAlertWindowManager::Restack()
{
    // Drops null entries first, so the positions leave no gaps.
    fWindows.removeAll(QPointer<TAlertWindow>());
    const QRect area = AvailableArea();
    int bottom = area.bottom() - kMargin;
    // Newest at the corner, older ones above it.
    for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it) {
        TAlertWindow* window = *it;
        if (!window)
            continue;
        const QSize size = window->sizeHint().expandedTo(window->minimumSizeHint());
        window->resize(kWindowWidth, size.height());
        window->move(area.right() - kMargin - kWindowWidth, bottom - size.height());
        bottom -= size.height() + kSpacing;
    }
}

void TAlertWindowManager::CloseAlerts(std::optional<int32_t> aTalkKey)
{
    // Iterates over a copy, because close emits closing, and Remove then changes fWindows.
    const QList<QPointer<TAlertWindow>> windows = fWindows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        TAlertWindow* window = *it;
        // An empty aTalkKey closes every window, otherwise only windows with that talk key close.
        if (window && (!aTalkKey || window->TalkKey() == *aTalkKey))
            window->close();
    }
}

void TAlertWindowManager::BringAppToFront()
{
    // The main window is preferred; otherwise the active window is used, and with neither nothing
    // happens.
    QWidget* window = fMainWindow;
    if (!window)
        window = QApplication::activeWindow();
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    // Where the platform keeps the focus from programs (Wayland), at least the task bar flashes.
    if (!window->isActiveWindow())
        QApplication::alert(window);
}
