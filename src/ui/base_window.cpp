/*
 * Gives every base window the same start-up and refresh path. TWindowStart watches a window's
 * events and, at the first polish, applies the system font family, then Localize(), then
 * Colorize(). The free functions repeat Localize or Colorize for every top-level base window, and
 * base_window::ColorizeWindow lets owned frames colour themselves before the window's background
 * is set. ScaleValue and UnScaleValue convert sizes with integer percent arithmetic.
 */
#include "ui/base_window.h"

#include "talk/color_values.h"
#include "ui/frame_base.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include <cmath>

IBaseWindow* AsBaseWindow(QWidget* widget)
{
    // window() climbs to the top-level ancestor, so any control inside a base window finds it; a
    // null widget, or a window that is not an IBaseWindow, gives null.
    return widget ? dynamic_cast<IBaseWindow*>(widget->window()) : nullptr;
}

void LocalizeAllWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* base = dynamic_cast<IBaseWindow*>(window))
            base->Localize();
    }
}

void ColorizeAllWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* base = dynamic_cast<IBaseWindow*>(window))
            base->Colorize();
    }
}

int ScaleValue(int Value, double ScaleFactor)
{
    // The factor is rounded to whole percent and the result truncated: 15 at 1.25 gives 15 × 125 /
    // 100 = 18; qint64 keeps the product from overflowing int.
    return int(qint64(Value) * std::lround(ScaleFactor * 100) / 100);
}

int UnScaleValue(int Value, double ScaleFactor)
{
    const long percent = std::lround(ScaleFactor * 100);
    // Truncation means a round trip can lose a pixel: 18 at 125 % gives 1800 / 125 = 14. A zero or
    // negative percent returns the value unchanged rather than dividing by it.
    return percent > 0 ? int(qint64(Value) * 100 / percent) : Value;
}

void TWindowStart::EnsureLoaded()
{
    if (fLoaded)
        return;
    // Set before the calls, so a polish arriving while Localize or Colorize runs returns at once
    // instead of starting again.
    fLoaded = true;
    base_window::ApplyMessageFont(fWindow);
    fBase->Localize();
    fBase->Colorize();
}

void TWindowStart::Watch(const QEvent* event)
{
    // A language change before the first polish is ignored; the first load translates anyway.
    if (event->type() == QEvent::Polish)
        EnsureLoaded();
    else if (event->type() == QEvent::LanguageChange && fLoaded)
        fBase->Localize();
}

namespace base_window {

void ApplyMessageFont(QWidget* window)
{
    QFont font = window->font();
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    window->setFont(font);
}

void ColorizeWindow(QWidget* window)
{
    // Frames inside frames are found too: each colours only what is its own.
    const QList<TBaseFrame*> frames = window->findChildren<TBaseFrame*>();
    for (TBaseFrame* frame : frames) {
        // A dialog parented to this window reports its own window(), so its frames wait for that
        // dialog's Colorize.
        if (frame->window() == window)
            frame->Colorize();
    }
    SetBackground(window, ColorOf(QStringLiteral("FormBackground")));
}

void SetBackground(QWidget* widget, const QColor& color)
{
    // An invalid colour leaves the palette as it was.
    if (!color.isValid())
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // Without auto-fill, a widget that is not top-level would not paint the palette's Window
    // colour.
    widget->setAutoFillBackground(true);
}

} // namespace base_window
