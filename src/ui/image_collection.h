#pragma once
// The program's pictures by name, each in two resolutions (16 and 32 pixels), drawn from the SVG
// sources under resources/images. Image lists of the windows refer to them by index in the fixed
// order of Names().

#include <QIcon>
#include <QPixmap>
#include <QStringList>

#include <vector>

class TImageCollection {
public:
    static constexpr int kSmall = 16;
    static constexpr int kLarge = 32;

    TImageCollection();

    // "setup", "connect", ... "hangup_send": 34 names, index 0 to 33.
    static const QStringList& Names();
    int Count() const { return int(fIcons.size()); }
    // -1 for an unknown name (letter case ignored).
    static int IndexOf(const QString& name);

    // A null icon or pixmap for an unknown name or index.
    QIcon Icon(const QString& name) const;
    QIcon Icon(int index) const;
    // Large: the 32-pixel picture, else the 16-pixel one.
    QPixmap Pixmap(const QString& name, bool large = false) const;

private:
    mutable std::vector<QIcon> fIcons;
    mutable std::vector<bool> fDrawn;
};
