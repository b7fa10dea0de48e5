/*
 * Shows the blotter model in a drag-enabled grid, sorted by start time newest first, and turns the
 * grid's selection into talks.
 */
#include "ui/blotter_view.h"

#include <QHeaderView>

TBlotterView::TBlotterView(QWidget* parent)
    : TGridView(new TBlotterModel,
                {QStringLiteral("BlotterGrid"), QStringLiteral("BlotterView"), QString(), true, true}, parent),
      fModel(static_cast<TBlotterModel*>(Model()))
{
    View()->setDragEnabled(true);
    // Wide enough for "Outgoing call" in the languages we ship.
    View()->horizontalHeader()->resizeSection(bcCallDirection, 130);
    // Descending on bcStart puts the newest talk on top and uses the model's quick start-time
    // comparison.
    View()->sortByColumn(bcStart, Qt::DescendingOrder);
    Proxy()->SetSearchCache(true);
}

std::vector<const TKoviChatTalk*> TBlotterView::SelectedTalks() const
{
    std::vector<const TKoviChatTalk*> talks;
    // Source rows are model rows, not proxy rows, so TalkAt takes them directly.
    std::vector<int> rows = SelectedSourceRows();
    // With no selection, the focused row stands in; when no row is focused, the result is empty.
    if (rows.empty() && FocusedSourceRow() >= 0)
        rows.push_back(FocusedSourceRow());
    for (int row : rows)
        if (const TKoviChatTalk* talk = fModel->TalkAt(row))
            talks.push_back(talk);
    return talks;
}
