/*
 * Puts a TFirmsModel into a grid sorted by firm code, with the full-name column stretching and the
 * search box matching code, full name and ID. Double click and Enter on the table both emit
 * beginNegotiation with the focused firm's source row, and only when a row has focus.
 */
#include "ui/firms_view.h"

#include <QHeaderView>
#include <QKeyEvent>

TFirmsView::TFirmsView(QWidget* parent)
    : TGridView(new TFirmsModel, {QStringLiteral("FirmsGrid"), QStringLiteral("FirmsView"),
                                  QStringLiteral("Find a contact"), false, true},
                parent),
      fModel(static_cast<TFirmsModel*>(Model()))
{
    View()->setShowGrid(true);
    View()->setGridStyle(Qt::NoPen);
    View()->horizontalHeader()->setSectionResizeMode(fcFullName, QHeaderView::Stretch);
    View()->sortByColumn(fcName, Qt::AscendingOrder);
    Proxy()->SetSearchColumns({fcName, fcFullName, fcId});
    // A double click on an empty area leaves no focused firm and emits nothing.
    connect(View(), &QAbstractItemView::doubleClicked, this, [this] {
        if (FocusedFirm() >= 0)
            Q_EMIT beginNegotiation(FocusedFirm());
    });
    // The filter sees the table's key presses before the table does, so Enter is not taken as
    // ordinary navigation.
    View()->installEventFilter(this);
}

bool TFirmsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == View() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter without a focused firm is not consumed and goes on to the grid's own handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FocusedFirm() >= 0) {
            Q_EMIT beginNegotiation(FocusedFirm());
            return true;
        }
    }
    return TGridView::eventFilter(watched, event);
}
