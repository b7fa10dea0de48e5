#pragma once
// The pick lists of the ticket frames: code boxes (upper-case Latin letters and "/", free codes
// besides the offered ones), free lists and fixed lists (sides, day-count base). A fixed list
// may hold no selection. A received value a fixed list cannot show is given back unchanged until
// the dealer picks an entry, so loading and saving a ticket never alters it.

#include <QComboBox>
#include <QString>

class TTicketComboBox : public QComboBox {
    Q_OBJECT
public:
    enum TKind {
        // Editable; letters become upper case, only A..Z and "/" are typed (`CurComboBoxKeyPress`).
        kCodes,
        // Editable, any text.
        kFreeList,
        // A choice of the items only.
        kFixedList,
    };

    TTicketComboBox(TKind Kind, QWidget* parent = nullptr);

    TKind Kind() const { return fKind; }
    // Items with their objects (a TSellBuy for the side boxes).
    void AddItem(const QString& Text, int Object = 0);

    QString Text() const;
    // An editable box shows any text; a fixed list selects the item of that text, or none.
    void SetText(const QString& Value);
    // The object of the selected item; 0 (sbUnknown) without a selection.
    int SelectedObject() const;
    bool HasSelection() const;
    void SelectObject(int Object);
    void ClearValue();

Q_SIGNALS:
    // The text or the selection changed, by the dealer or by a program.
    void ValueChanged();
    // The dealer typed or picked.
    void EditingStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    TKind fKind;
    QString fUnshownValue;
    QString fTextAtFocusIn;
};
