/*
 * Lets the component-text layer set texts that Qt widgets keep outside plain properties, addressed
 * by paths headed "items", "header" or "tabs", and localises a window together with the frames
 * nested in it. TWidgetTexts is registered once with TComponentTexts. LocalizeControls walks the
 * children depth first, localising each frame after its own children, and then localises the
 * container. Windows that TComponentTexts reports as their own root are not entered, because they
 * localise themselves.
 */
#include "i18n/widget_texts.h"

#include "i18n/component_texts.h"
#include "i18n/mem_ini_storage.h"
#include "i18n/translate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListView>
#include <QMetaObject>
#include <QTabWidget>
#include <QTableWidget>

namespace {

bool HeadIs(const QString& path, QLatin1String head)
{
    // Only the part before the first dot counts, ignoring case: "Tabs.2" has the head "tabs".
    return path.section(u'.', 0, 0).compare(head, Qt::CaseInsensitive) == 0;
}

// "tabs" (all lines), "tabs.N" or "tabs.<object name of the page>".
bool SetTabText(QTabWidget* tabs, const QString& path, const QString& value)
{
    // Without a dot, the lines of the value go to the tabs in order; surplus lines or tabs are
    // left alone. False when there was nothing to set.
    if (!path.contains(u'.')) {
        const QStringList lines = SplitTextLines(value);
        for (int i = 0; i < lines.size() && i < tabs->count(); ++i)
            tabs->setTabText(i, lines[i]);
        return !lines.isEmpty() && tabs->count() > 0;
    }
    const QString which = path.section(u'.', 1);
    bool isNumber = false;
    // Example: "tabs.1" sets the second tab; "tabs.pageInfo" looks the page up by object name, and
    // the last match wins.
    int index = which.toInt(&isNumber);
    if (!isNumber) {
        index = -1;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->objectName().compare(which, Qt::CaseInsensitive) == 0)
                index = i;
        }
    }
    // An out-of-range number or an unknown page name rejects the path.
    if (index < 0 || index >= tabs->count())
        return false;
    tabs->setTabText(index, value);
    return true;
}

class TWidgetTexts final : public TComponentTexts::TAdapter {
public:
    bool SetText(QObject* component, const QString& path, const QString& value) override
    {
        // Combo boxes and list views take item texts through their model, in the column they show.
        if (HeadIs(path, QLatin1String("items"))) {
            if (auto* combo = qobject_cast<QComboBox*>(component))
                return TComponentTexts::SetModelText(combo->model(), combo->modelColumn(), path, value);
            if (auto* list = qobject_cast<QListView*>(component))
                return TComponentTexts::SetModelText(list->model(), list->modelColumn(), path, value);
        }
        if (HeadIs(path, QLatin1String("header"))) {
            // A table widget's model takes header texts only into header items it already has.
            if (auto* table = qobject_cast<QTableWidget*>(component)) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    if (!table->horizontalHeaderItem(column))
                        table->setHorizontalHeaderItem(column, new QTableWidgetItem);
                }
            }
            // Any item view, the table widget included, gets header texts through its model,
            // starting at column 0.
            if (auto* view = qobject_cast<QAbstractItemView*>(component))
                return TComponentTexts::SetModelText(view->model(), 0, path, value);
        }
        if (HeadIs(path, QLatin1String("tabs"))) {
            if (auto* tabs = qobject_cast<QTabWidget*>(component))
                return SetTabText(tabs, path, value);
        }
        // False tells the caller that this adapter did not handle the path.
        return false;
    }

    // Dialogs and other windows parented to a window localise themselves; pop-up menus and
    // tool windows belong to the window they serve.
    bool IsOwnRoot(const QObject* object) const override
    {
        // Non-widgets are never their own root, and neither are child widgets, pop-ups or tool
        // windows.
        if (!object->isWidgetType())
            return false;
        const auto* widget = static_cast<const QWidget*>(object);
        return widget->isWindow()
            && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog);
    }
};

// The oldest class that declares the root marker: where a frame's sections stop.
const QMetaObject* RootClass(const QMetaObject* meta)
{
    // indexOfClassInfo also finds inherited class info, so the climb stops at the class whose
    // parent has no marker at all: the first class that declares it.
    while (meta->superClass() && meta->superClass()->indexOfClassInfo(kLocalizeRootInfo) >= 0)
        meta = meta->superClass();
    return meta;
}

bool DeclaresRoot(const QWidget* widget)
{
    // Inherited markers count as well, so any subclass of a frame is a frame.
    return widget->metaObject()->indexOfClassInfo(kLocalizeRootInfo) >= 0;
}

void LocalizeChildren(QWidget* parent)
{
    // The list is held by value, so the loop does not run over the live child list.
    const QObjectList children = parent->children();
    for (QObject* child : children) {
        if (!child->isWidgetType())
            continue;
        auto* widget = static_cast<QWidget*>(child);
        // Separate windows localise themselves and are not entered.
        if (widget->isWindow() && TComponentTexts::IsOwnRoot(widget))
            continue;
        // Depth first: every non-window child is entered, and frames nested deeper are localised
        // before the frame around them.
        LocalizeChildren(widget);
        if (DeclaresRoot(widget))
            Translator().Localize(widget, RootClass(widget->metaObject()));
    }
}

} // namespace

void InstallWidgetTexts()
{
    // The static initialiser runs only once, so the adapter is added only once.
    static const bool installed = [] {
        TComponentTexts::AddAdapter(std::make_unique<TWidgetTexts>());
        return true;
    }();
    Q_UNUSED(installed);
}

void LocalizeControls(QWidget* Container, const QMetaObject* LastClass)
{
    if (!Container)
        return;
    InstallWidgetTexts();
    LocalizeChildren(Container);
    // With no LastClass, a container that is itself a frame stops at its oldest marker class
    // instead of going up to QObject.
    if (!LastClass && DeclaresRoot(Container))
        LastClass = RootClass(Container->metaObject());
    Translator().Localize(Container, LastClass);
}
