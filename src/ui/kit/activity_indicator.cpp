/*
 * Shows a ring of eight dots whose dark head steps one place every 100 ms while the timer runs;
 * Start and Stop only switch that timer and repaint. The chosen size sets the fixed size hint, and
 * painting fits the ring to the smaller side of the widget.
 */
#include "ui/kit/activity_indicator.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kDots = 8;

int Diameter(TActivityIndicator::TIndicatorSize size)
{
    switch (size) {
    case TActivityIndicator::isExtraLarge: return 64;
    case TActivityIndicator::isLarge: return 48;
    case TActivityIndicator::isMedium: break;
    }
    return 32;
}

} // namespace

TActivityIndicator::TActivityIndicator(QWidget* parent)
    : QWidget(parent)
    , fTimer(new QTimer(this))
{
    // Eight steps of 100 ms make one full turn take 800 ms.
    fTimer->setInterval(100);
    connect(fTimer, &QTimer::timeout, this, [this] {
        fStep = (fStep + 1) % kDots;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool TActivityIndicator::Active() const
{
    return fTimer->isActive();
}

void TActivityIndicator::Start()
{
    fTimer->start();
    update();
}

void TActivityIndicator::Stop()
{
    fTimer->stop();
    update();
}

void TActivityIndicator::SetIndicatorSize(TIndicatorSize value)
{
    fSize = value;
    updateGeometry();
    update();
}

TActivityIndicator::TIndicatorSize TActivityIndicator::SizeForWidth(int width)
{
    // The comparisons are strictly greater, so a width of exactly 64 gives isLarge and 48 gives
    // isMedium.
    if (width > 64)
        return isExtraLarge;
    if (width > 48)
        return isLarge;
    return isMedium;
}

QSize TActivityIndicator::sizeHint() const
{
    const int d = Diameter(fSize);
    return {d, d};
}

void TActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal dot = side / 8.0;
    // Keeps whole dots inside the square: at 32 pixels each dot has radius 4 and the ring radius
    // 12, so the outer edge reaches 16, the border.
    const qreal radius = side / 2.0 - dot;
    const QPointF centre(width() / 2.0, height() / 2.0);
    QColor colour = palette().color(QPalette::Highlight);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < kDots; ++i) {
        // The head is the darkest; the tail fades. Stopped, every dot is faint.
        const int age = (fStep - i + kDots) % kDots;
        // The head (age 0) is fully opaque, and the oldest dot, age 7, drops to 0.23.
        colour.setAlphaF(Active() ? 1.0 - age * 0.11 : 0.25);
        p.setBrush(colour);
        const qreal angle = 2 * M_PI * i / kDots - M_PI / 2;
        p.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * radius, dot, dot);
    }
}
