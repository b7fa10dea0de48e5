#pragma once
// One grid of the main window: a table view over a model through the sorting and filtering proxy,
// an optional find box above it, the text shown while it is empty, and, for the views that take
// several rows at once, a check box per row that shows and toggles its selection.

#include "ui/view_filter_proxy.h"

#include <QTableView>
#include <QWidget>

class QLineEdit;
class TGridModel;

class TGridTable : public QTableView {
public:
    using QTableView::QTableView;
    void SetEmptyText(const QString& aText) { fEmptyText = aText; }
    const QString& EmptyText() const { return fEmptyText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fEmptyText;
};

class TGridView : public QWidget {
public:
    struct TOptions {
        QString GridName;   // the widget: "BlotterGrid"
        QString ViewName;   // the table: "BlotterView"
        QString FindPrompt; // with a find box when not empty
        bool MultiSelect = false;
        bool Sortable = true;
    };
    TGridView(TGridModel* aModel, const TOptions& aOptions, QWidget* parent = nullptr);

    TGridTable* View() const { return fView; }
    TViewFilterProxy* Proxy() const { return fProxy; }
    TGridModel* Model() const { return fModel; }
    QLineEdit* FindEdit() const { return fFind; }

    // Source rows of the focused and of the selected rows.
    int FocusedSourceRow() const;
    std::vector<int> SelectedSourceRows() const;
    // Makes the row of a source row the focused one; false when it is filtered out.
    bool FocusSourceRow(int aSourceRow);
    // Every column back to its designed visibility.
    void ApplyDefaultColumns();

private:
    TGridModel* fModel;
    TViewFilterProxy* fProxy;
    TGridTable* fView;
    QLineEdit* fFind = nullptr;
};
