#pragma once
// A one-line edit that hides what is typed, takes at most a number of characters (counted as the
// user sees them: code points, not UTF-16 units) and carries a button that reveals the text.

#include <QLineEdit>

class QAction;

class TPasswordEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TPasswordEdit(QWidget* parent = nullptr);

    int MaxCodePoints() const { return fMaxCodePoints; }
    void SetMaxCodePoints(int value);
    bool Revealed() const;
    void SetRevealed(bool value);
    QAction* RevealAction() const { return fReveal; }

private:
    QAction* fReveal;
    int fMaxCodePoints = 0; // 0: no limit
};

// The number of characters a text shows: surrogate pairs count once.
int CodePointCount(const QString& text);
