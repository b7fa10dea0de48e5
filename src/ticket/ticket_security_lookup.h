#pragma once
// The security field of the spot and repo frames: free text (a code may be typed before the
// securities file has arrived), with a drop-down of the securities list filtered as the dealer
// types: rows whose code, short name or full name contain the text, the match highlighted.

#include <QLineEdit>
#include <QPointer>

class QAbstractItemModel;
class QCompleter;
class QTreeView;
class TSecurityFilterModel;

// The securities the lookup offers, columns SECURITYID, NAME, SHORTNAME (by their header texts,
// else in that order). The process keeps one; empty until the program installs its table.
QAbstractItemModel* TicketSecuritiesModel();
void SetTicketSecuritiesModel(QAbstractItemModel* Model);

class TSecurityLookupEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSecurityLookupEdit(QWidget* parent = nullptr);

    // The drop-down, filtered by the text (all rows for an empty text).
    void ShowPopup();
    QTreeView* PopupView() const { return fView; }
    // Rows the drop-down offers now.
    int OfferedCount() const;

    // Column captions ("Security code", "Short name", "Full name") in the current language.
    void LocalizeCaptions();

Q_SIGNALS:
    void ValueChanged();
    void EditingStarted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Filter(const QString& text);
    void Pick(const QModelIndex& index);

    TSecurityFilterModel* fFilter;
    QCompleter* fCompleter;
    QTreeView* fView;
    bool fPicking = false;
};
