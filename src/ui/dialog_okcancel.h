#pragma once
// A dialog with the buttons `OK` and `Cancel` under its content. OK is enabled only while the
// input is valid (InputValid, re-checked by UpdateOkButton); Enter without modifier keys presses
// OK when it is visible and enabled, and does nothing otherwise; Escape cancels.
//
//     class TMyDialog : public TOkCancelDialog {
//         Q_OBJECT
//     public:
//         explicit TMyDialog(QWidget* parent) : TOkCancelDialog(parent) {
//             auto* form = new QFormLayout(ClientPanel());
//             ...   connect(edit, &QLineEdit::textChanged, this, &TMyDialog::UpdateOkButton);
//         }
//     protected:
//         bool InputValid() const override;   // when OK may be pressed
//         void OkClicked() override;          // default: accept()
//     };

#include "ui/dialog_base.h"

class QHBoxLayout;
class QPushButton;

class TOkCancelDialog : public TBaseDialog {
    Q_OBJECT

public:
    explicit TOkCancelDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    QPushButton* OkButton() const { return fOk; }
    QPushButton* CancelButton() const { return fCancel; }
    // Where the derived dialog puts its controls (above the buttons).
    QWidget* ClientPanel() const { return fClient; }
    // The row of OK and Cancel (after a stretch), for dialogs with buttons of their own.
    QHBoxLayout* ButtonRow() const { return fButtonRow; }

public Q_SLOTS:
    void UpdateOkButton();

protected:
    virtual bool InputValid() const { return true; }
    // OK was pressed (by click or Enter); accepts unless overridden.
    virtual void OkClicked() { accept(); }

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* fClient;
    QPushButton* fOk;
    QPushButton* fCancel;
    QHBoxLayout* fButtonRow;
};
