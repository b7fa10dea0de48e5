// The baseline of the start benchmark: the smallest Qt Widgets program that shows one empty
// dialog; it reports the showing and ends, as KoviDealing does under KOVI_STARTUP_PROBE.
#include <QApplication>
#include <QDialog>
#include <QEvent>

#include <cstdio>
#include <cstdlib>

namespace {

class TShowProbe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched)) {
            std::fprintf(stdout, "logon-shown\n");
            std::fflush(stdout);
            std::_Exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TShowProbe probe;
    app.installEventFilter(&probe);
    QDialog dialog;
    dialog.show();
    return app.exec();
}
