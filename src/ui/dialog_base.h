#pragma once
// The base of the program's dialogs: the same start as TBaseForm (message font, texts of the
// language sections of its classes, scheme colours, translated again when the language changes).
// Dialogs are shown with open() or exec() from a queued call, never from inside a network event;
// whoever shows one holds it by QPointer or owns it and checks it after exec() returns.

#include "ui/base_window.h"

#include <QDialog>

class TBaseDialog : public QDialog, public IBaseWindow {
    Q_OBJECT

public:
    explicit TBaseDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void Localize() override;
    void Colorize() override;

    // Font, texts and colours now instead of at the first showing (tests, pictures); once.
    void EnsureLoaded() { fStart.EnsureLoaded(); }

protected:
    // After every translation: texts the dialog composes in code.
    virtual void Localized() {}

    bool event(QEvent* event) override;

private:
    TWindowStart fStart{this, this};
};
