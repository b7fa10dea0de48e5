/*
 * Applies texts from the [TMainForm] language section to the main window's grids. The firms,
 * blotter and trades grids share one empty-grid text and the talks grid has its own. All four
 * grids get column captions looked up by column name, with the current caption passed as the
 * fallback text.
 */
#include "ui/form_main_texts.h"

#include "i18n/translate.h"
#include "ui/blotter_view.h"
#include "ui/firms_view.h"
#include "ui/form_main_pages.h"
#include "ui/talks_view.h"
#include "ui/trades_view.h"

namespace {

QString FormText(const QString& aKey, const QString& aEnglish)
{
    // aEnglish is the fallback passed to Translate for a key the language does not have.
    return Translator().Translate(QStringLiteral("TMainForm"), aKey, aEnglish);
}

} // namespace

void LocalizeColumnCaptions(TGridModel& aModel)
{
    const auto& columns = aModel.Columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        const TColumnDef& column = columns[size_t(i)];
        // A column with no caption stays without one, and it is not looked up.
        if (column.Caption.isEmpty())
            continue;
        // The ticket columns are alike in the blotter and the tickets: one text serves both.
        QString caption = column.Caption;
        // Example: for a column "BlotterViewPrice", "TicketPrice.caption" is looked up first. Its
        // result becomes the fallback for "BlotterViewPrice.caption", so a column's own text beats
        // the shared ticket text, and that beats the English.
        for (const QLatin1String prefix : {QLatin1String("BlotterView"), QLatin1String("TradesView")})
            if (column.Name.startsWith(prefix))
                caption = FormText(QStringLiteral("Ticket") + column.Name.mid(prefix.size()) + QStringLiteral(".caption"),
                                   caption);
        aModel.setHeaderData(i, Qt::Horizontal, FormText(column.Name + QStringLiteral(".caption"), caption),
                             Qt::DisplayRole);
    }
}

void LocalizeMainFormTexts(TMainFormPages& aPages)
{
    const QString noData = FormText(QStringLiteral("GridNoData"), QStringLiteral("<No data>"));
    for (TGridView* grid : {static_cast<TGridView*>(aPages.Firms()), static_cast<TGridView*>(aPages.Blotter()),
                            static_cast<TGridView*>(aPages.Trades())})
        grid->View()->SetEmptyText(noData);
    aPages.Talks()->View()->SetEmptyText(
        FormText(QStringLiteral("GridNoActiveNegotiations"), QStringLiteral("<No active negotiations>")));
    // The talks grid is included here even though it was left out of the shared empty text above.
    for (TGridView* grid : {static_cast<TGridView*>(aPages.Firms()), static_cast<TGridView*>(aPages.Talks()),
                            static_cast<TGridView*>(aPages.Blotter()), static_cast<TGridView*>(aPages.Trades())}) {
        LocalizeColumnCaptions(*grid->Model());
        // Status words and directions the models compose follow the language too.
        grid->Model()->AnnounceTextsChanged();
    }
}
