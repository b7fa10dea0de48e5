/*
 * Draws named pictures from SVG resources into icons on demand. Names() fixes the order and so the
 * index of each picture, and the constructor sizes one icon slot and one drawn flag per name.
 * Icon(int) renders a slot the first time it is asked for, at both sizes, and caches it.
 * Icon(name) and Pixmap(name) map the name to its index first, so every lookup ends in that cache.
 */
#include "ui/image_collection.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

QPixmap Render(QSvgRenderer& renderer, int size)
{
    // The transparent fill leaves everything the SVG does not paint see-through; render() scales
    // the whole picture into the size-by-size square.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

} // namespace

const QStringList& TImageCollection::Names()
{
    static const QStringList names = {
        QStringLiteral("setup"),       QStringLiteral("connect"),     QStringLiteral("disconnect"),
        QStringLiteral("ok"),          QStringLiteral("cancel"),      QStringLiteral("yellowusers"),
        QStringLiteral("greenusers"),  QStringLiteral("answer"),      QStringLiteral("answer2"),
        QStringLiteral("hangup"),      QStringLiteral("message"),     QStringLiteral("touser"),
        QStringLiteral("incoming"),    QStringLiteral("outgoing"),    QStringLiteral("down"),
        QStringLiteral("up"),          QStringLiteral("deal"),        QStringLiteral("refreshuser"),
        QStringLiteral("print"),       QStringLiteral("phone"),       QStringLiteral("note"),
        QStringLiteral("plus"),        QStringLiteral("minus"),       QStringLiteral("revert"),
        QStringLiteral("nodeal"),      QStringLiteral("blueusers"),   QStringLiteral("csv"),
        QStringLiteral("mute"),        QStringLiteral("greencircle"), QStringLiteral("chat"),
        QStringLiteral("hangup_call"), QStringLiteral("hangup_talk"), QStringLiteral("hangup_recv"),
        QStringLiteral("hangup_send"),
    };
    return names;
}

// Both vectors get one entry per name, so Count() equals Names().size() and every index IndexOf
// returns is in range.
TImageCollection::TImageCollection()
    : fIcons(size_t(Names().size()))
    , fDrawn(size_t(Names().size()), false)
{
}

int TImageCollection::IndexOf(const QString& name)
{
    const QStringList& names = Names();
    for (int i = 0; i < names.size(); ++i) {
        // Linear scan where the first case-insensitive match wins, so "OK" gives 3.
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QIcon TImageCollection::Icon(const QString& name) const
{
    return Icon(IndexOf(name));
}

QIcon TImageCollection::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    // Drawn on first use: the program's start does not wait for pictures it may not show yet.
    const auto i = size_t(index);
    if (!fDrawn[i]) {
        // Marked before rendering, so a missing or invalid SVG is tried once and leaves a null
        // icon, which Pixmap then reports as a null pixmap.
        fDrawn[i] = true;
        QSvgRenderer renderer(QStringLiteral(":/images/%1.svg").arg(Names()[index]));
        if (renderer.isValid()) {
            fIcons[i].addPixmap(Render(renderer, kSmall));
            fIcons[i].addPixmap(Render(renderer, kLarge));
        }
    }
    return fIcons[i];
}

QPixmap TImageCollection::Pixmap(const QString& name, bool large) const
{
    const QIcon icon = Icon(name);
    if (icon.isNull())
        return {};
    const int size = large ? kLarge : kSmall;
    return icon.pixmap(QSize(size, size));
}
