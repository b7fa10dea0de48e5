#pragma once
// An editable combo box whose drop-down holds the earlier entries, newest first. Its list lives in
// the current user's store (QSettings "KOVI"/"Dealing") under "History", in a value named after
// the box's object name, as comma text; it is read when the box is first shown (or by LoadHistory)
// and written back when the box is destroyed. Nothing is stored for an empty RegPath or a box
// without an object name. New entries enter only through AddToHistory.

#include <QComboBox>

class THistoryComboBox : public QComboBox {
    Q_OBJECT

public:
    // Every history box of the program uses this path.
    static inline const QString kDefaultRegPath = QStringLiteral("KOVI\\Dealing");

    explicit THistoryComboBox(QWidget* parent = nullptr);
    ~THistoryComboBox() override;

    const QString& RegPath() const { return fRegPath; }
    void SetRegPath(const QString& value) { fRegPath = value; }

    // A non-empty text: an equal item (letter case ignored) leaves its place, the text becomes the
    // first item and is selected. The list is not capped.
    void AddToHistory(const QString& text);
    QStringList History() const;
    void SetHistory(const QStringList& items);

    void LoadHistory();
    void SaveHistory() const;

    // Comma text: items separated by ","; an item with a blank, a comma or a double quote is
    // quoted, inner quotes doubled.
    static QString ToCommaText(const QStringList& items);
    static QStringList FromCommaText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The store's key for this box, empty when nothing is stored.
    QString StoreKey() const;

    QString fRegPath = kDefaultRegPath;
    bool fLoaded = false;
};
