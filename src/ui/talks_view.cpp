/*
 * Builds the negotiations grid over a TTalksModel that it creates and hands to TGridView. Button
 * clicks from the row delegate are turned into talkButtonClicked signals. Changes of the current
 * row become focusedTalkChanged signals. In both cases the view's index is mapped through the
 * proxy to a model row and then to the talk pointer.
 */
#include "ui/talks_view.h"

#include <QHeaderView>

TTalksView::TTalksView(QWidget* parent)
    : TGridView(new TTalksModel, {QStringLiteral("TalksGrid"), QStringLiteral("TalksView"), QString(), false, false},
                parent),
      fModel(static_cast<TTalksModel*>(Model())),
      fDelegate(new TTalkButtonsDelegate(this))
{
    TGridTable* view = View();
    view->SetEmptyText(QStringLiteral("<No active negotiations>"));
    view->setItemDelegate(fDelegate);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setMouseTracking(true);
    // The columns share the grid's width; the last phrase takes what is left.
    view->horizontalHeader()->setSectionResizeMode(tvLastPhrase, QHeaderView::Stretch);
    // The buttons, firm, subject and word columns have fixed pixel widths; the stretched
    // last-phrase column gets the rest.
    view->horizontalHeader()->resizeSection(tvBtns, 62);
    view->horizontalHeader()->resizeSection(tvFirm, 80);
    view->horizontalHeader()->resizeSection(tvSubject, 90);
    view->horizontalHeader()->resizeSection(tvWord, 60);
    connect(fDelegate, &TTalkButtonsDelegate::buttonClicked, this, [this](const QModelIndex& index, TTalkButton button) {
        // The delegate reports proxy indexes, so each one is mapped back to a model row; a row
        // that no longer exists gives a null talk, and then nothing is emitted.
        if (const TKoviChatTalk* talk = fModel->TalkAt(Proxy()->mapToSource(index).row()))
            Q_EMIT talkButtonClicked(talk, button);
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // The focused row has colours of its own.
                View()->viewport()->update();
                Q_UNUSED(previous);
                // An invalid current index maps to row -1, for which TalkAt returns null.
                Q_EMIT focusedTalkChanged(fModel->TalkAt(current.isValid() ? Proxy()->mapToSource(current).row() : -1));
            });
}
