/*
 * Builds a password line edit. A validator rejects any edit that takes the text beyond
 * MaxCodePoints. A checkable trailing action switches the echo mode between hidden and plain text
 * and swaps its eye icon.
 */
#include "ui/kit/password_edit.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QValidator>

namespace {

class TCodePointLimit final : public QValidator {
public:
    TCodePointLimit(const TPasswordEdit* edit, QObject* parent)
        : QValidator(parent)
        , fEdit(edit)
    {
    }

    State validate(QString& input, int&) const override
    {
        const int limit = fEdit->MaxCodePoints();
        // Invalid makes the line edit refuse the keystroke or paste; a limit of 0 accepts any
        // length.
        return limit > 0 && CodePointCount(input) > limit ? Invalid : Acceptable;
    }

private:
    const TPasswordEdit* fEdit;
};

// An eye, open or struck through, drawn at the edit's icon size.
QIcon EyeIcon(bool struck)
{
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The shape is drawn in 16 units and scaled, so the 32-pixel copy doubles every
        // coordinate.
        p.scale(size / 16.0, size / 16.0);
        QPen pen(QColor(0x40, 0x40, 0x48), 1.3);
        p.setPen(pen);
        QPainterPath eye;
        eye.moveTo(1.5, 8);
        eye.quadTo(8, 1.5, 14.5, 8);
        eye.quadTo(8, 14.5, 1.5, 8);
        p.drawPath(eye);
        p.setBrush(QColor(0x40, 0x40, 0x48));
        p.drawEllipse(QPointF(8, 8), 2.3, 2.3);
        if (struck) {
            p.setPen(QPen(QColor(0xB0, 0x20, 0x20), 1.6));
            p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

int CodePointCount(const QString& text)
{
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A pair counts once and a lone surrogate counts as one character: "a" followed by one
        // emoji is 3 UTF-16 units and 2 code points.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

TPasswordEdit::TPasswordEdit(QWidget* parent)
    : QLineEdit(parent)
    , fReveal(new QAction(this))
{
    setEchoMode(QLineEdit::Password);
    setValidator(new TCodePointLimit(this, this));
    fReveal->setObjectName(QStringLiteral("RevealAction"));
    fReveal->setCheckable(true);
    fReveal->setIcon(EyeIcon(false));
    addAction(fReveal, QLineEdit::TrailingPosition);
    connect(fReveal, &QAction::toggled, this, [this](bool on) {
        // Checked means revealed; SetRevealed goes through setChecked, so it takes this same path.
        setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        fReveal->setIcon(EyeIcon(on));
    });
}

void TPasswordEdit::SetMaxCodePoints(int value)
{
    // Negative values become 0, the no-limit value.
    fMaxCodePoints = qMax(0, value);
}

bool TPasswordEdit::Revealed() const
{
    return fReveal->isChecked();
}

void TPasswordEdit::SetRevealed(bool value)
{
    fReveal->setChecked(value);
}
