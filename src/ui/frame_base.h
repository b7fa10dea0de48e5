#pragma once
// The base of the program's frames (panels with a language section of their own, such as the
// ticket frames). A frame is translated by the window it sits in, before the window itself, from
// the sections of its classes up to this one, and names inside it are its own
// ("TicketFrame.OkButton.text" reaches into it from the window's section). The window's colouring
// lets every frame colour itself through Colorize().
//
//     class TMyFrame : public TBaseFrame {
//         Q_OBJECT   // [TMyFrame] holds its texts
//     public:
//         void Colorize() override;  // colours from ColorOf("...") of the current scheme
//     };
//
// A frame shown without a window base around it calls Localize() itself.

#include <QFrame>

class TBaseFrame : public QFrame {
    Q_OBJECT
    Q_CLASSINFO("KoviLocalizeRoot", "true")

public:
    explicit TBaseFrame(QWidget* parent = nullptr);

    // Its texts (and those of frames inside it) from the language sources.
    void Localize();
    // Nothing unless overridden.
    virtual void Colorize() {}
};
