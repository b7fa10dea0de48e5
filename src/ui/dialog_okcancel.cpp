/*
 * Builds the OK and Cancel frame: a client panel stacked over a row that holds a stretch, OK and
 * Cancel. OK's enabled state comes from InputValid, set at each showing and whenever
 * UpdateOkButton runs. A click on OK reaches OkClicked only while OK is enabled, Cancel rejects,
 * and keyPressEvent turns a plain Enter into a click on OK.
 */
#include "ui/dialog_okcancel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TOkCancelDialog::TOkCancelDialog(QWidget* parent, Qt::WindowFlags flags)
    : TBaseDialog(parent, flags)
    , fClient(new QWidget(this))
    , fOk(new QPushButton(QStringLiteral("OK"), this))
    , fCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , fButtonRow(new QHBoxLayout)
{
    fClient->setObjectName(QStringLiteral("ClientPanel"));
    fOk->setObjectName(QStringLiteral("OK"));
    fCancel->setObjectName(QStringLiteral("Cancel"));
    // Enter is ours (see keyPressEvent): no button takes it as the default one.
    for (QPushButton* button : {fOk, fCancel}) {
        // Both flags are cleared because QDialog would otherwise hand Enter to an auto-default
        // button before keyPressEvent could decide.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    fButtonRow->addStretch(1);
    fButtonRow->addWidget(fOk);
    fButtonRow->addWidget(fCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(fClient, 1);
    root->addLayout(fButtonRow);
    // OkClicked runs only while OK is enabled, whatever emitted clicked.
    connect(fOk, &QPushButton::clicked, this, [this] {
        if (fOk->isEnabled())
            OkClicked();
    });
    connect(fCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TOkCancelDialog::UpdateOkButton()
{
    fOk->setEnabled(InputValid());
}

void TOkCancelDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, which is masked off so it counts as plain. Shift, Ctrl
    // or Alt with Enter falls through to the base dialog.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (fOk->isVisible() && fOk->isEnabled())
            fOk->click();
        // Enter is consumed even when OK is hidden or disabled, so it never reaches the base
        // dialog's own handling.
        event->accept();
        return;
    }
    TBaseDialog::keyPressEvent(event);
}

void TOkCancelDialog::showEvent(QShowEvent* event)
{
    // Runs before the base show, so the dialog first appears with OK already in the right state.
    UpdateOkButton();
    TBaseDialog::showEvent(event);
}
