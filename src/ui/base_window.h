#pragma once
// What every window of the program does alike: the message font, the texts of the language
// sources set by object names, the colours of the current scheme, and the dealing keyboard's keys
// while the window is active. TBaseForm and TBaseDialog carry it for main windows and dialogs.

#include <QtGlobal>

class QColor;
class QEvent;
class QWidget;
struct QMetaObject;

class IBaseWindow {
public:
    virtual ~IBaseWindow() = default;

    // Sets the texts of the frames inside, then of the window itself, from the language sources.
    virtual void Localize() = 0;
    // Lets the frames inside colour themselves, then colours the window's background.
    virtual void Colorize() = 0;
    // A key of the dealing keyboard while this window is active; nothing unless overridden.
    virtual void HandleFxtKeyabordKeyDown(quint16 Key) { Q_UNUSED(Key); }
};

// The window of a widget as a base window, or null.
IBaseWindow* AsBaseWindow(QWidget* widget);
// Every top-level base window translated anew (after the language changed) or coloured anew
// (after the colour scheme changed).
void LocalizeAllWindows();
void ColorizeAllWindows();

// Lengths and font heights between the current scale and 100 %. Qt scales logical pixels itself,
// so the factor is 1 here unless a caller knows better; rounding as multiply-then-divide.
int ScaleValue(int Value, double ScaleFactor = 1.0);
int UnScaleValue(int Value, double ScaleFactor = 1.0);

// The start both bases share: once, at the first polish (every control of the derived class
// exists by then), the message font, the texts and the colours; the texts again whenever the
// language changes. The base passes its events through Watch().
class TWindowStart {
public:
    TWindowStart(QWidget* window, IBaseWindow* base) : fWindow(window), fBase(base) {}

    void EnsureLoaded();
    void Watch(const QEvent* event);

private:
    QWidget* fWindow;
    IBaseWindow* fBase;
    bool fLoaded = false;
};

// The pieces the bases share.
namespace base_window {

// The family of the system's message font; sizes stay the window's.
void ApplyMessageFont(QWidget* window);
// Every TBaseFrame inside colours itself; then the window's background takes "FormBackground".
void ColorizeWindow(QWidget* window);
void SetBackground(QWidget* widget, const QColor& color);

} // namespace base_window
