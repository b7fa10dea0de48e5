#pragma once
// Texts of the main window's grids that the language sources give by column name rather than by
// widget: the column captions ("<column name>.caption" in [TMainForm]) and the empty-grid texts;
// the cells' own words (grid_texts.h) are announced changed so the views show them anew.

class TMainFormPages;
class TGridModel;

void LocalizeMainFormTexts(TMainFormPages& aPages);
// One grid's captions; a column without a text of the language keeps its English caption.
void LocalizeColumnCaptions(TGridModel& aModel);
