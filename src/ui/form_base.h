#pragma once
// The base of the program's main windows: before its first showing it takes the message font,
// its texts from the language sections of its classes (frames inside first) and the colours of
// the current scheme; it is translated again whenever the language changes.
//
//     class TMyForm : public TBaseForm {
//         Q_OBJECT   // the class name is the language section: [TMyForm]
//         ...        // build the controls with the object names the section uses
//     protected:
//         void Localized() override;   // texts composed in code (captions with values)
//         void Colorize() override;    // call TBaseForm::Colorize(), then colour your own parts
//     };

#include "ui/base_window.h"

#include <QMainWindow>

class TBaseForm : public QMainWindow, public IBaseWindow {
    Q_OBJECT

public:
    explicit TBaseForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void Localize() override;
    void Colorize() override;

    // Font, texts and colours now instead of at the first showing (tests, pictures); once.
    void EnsureLoaded() { fStart.EnsureLoaded(); }

protected:
    // After every translation: texts the window composes in code.
    virtual void Localized() {}

    bool event(QEvent* event) override;

private:
    TWindowStart fStart{this, this};
};
