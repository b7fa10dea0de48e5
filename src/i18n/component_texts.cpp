/*
 * Routes a localisation value to whatever takes it. Registered adapters are tried first, in the
 * order they were added, then an item model's "items" and "header" texts, then a Qt property of
 * the component. A dotted path descends one name at a time, through QObject-pointer properties or
 * through owned children found breadth first. The adapter registry is one process-wide static
 * shared by SetText and IsOwnRoot, so an adapter affects only texts applied after it is added.
 * Each function returns false when no target fits.
 */
#include "i18n/component_texts.h"

#include "i18n/mem_ini_storage.h"

#include <QAbstractItemModel>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>

#include <vector>

namespace {

std::vector<std::unique_ptr<TComponentTexts::TAdapter>>& Adapters()
{
    // Function-local static, created on first use and kept for the life of the process; nothing
    // removes an adapter.
    static std::vector<std::unique_ptr<TComponentTexts::TAdapter>> adapters;
    return adapters;
}

QMetaProperty FindProperty(const QObject* component, const QString& name)
{
    const QMetaObject* meta = component->metaObject();
    // The exact, case-sensitive name is tried first; only then does a scan compare every property
    // name ignoring case, returning the first match or an invalid property.
    const int exact = meta->indexOfProperty(name.toLatin1().constData());
    if (exact >= 0)
        return meta->property(exact);
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (QString::compare(QLatin1String(meta->property(i).name()), name, Qt::CaseInsensitive) == 0)
            return meta->property(i);
    }
    return {};
}

bool WriteProperty(QObject* component, const QMetaProperty& property, const QString& value)
{
    if (!property.isWritable())
        return false;
    // A string-list property gets one entry per line of the value, split as SplitTextLines splits.
    if (property.metaType().id() == QMetaType::QStringList)
        return property.write(component, SplitTextLines(value));
    // Numbers, flags and enumeration keys convert from the text as Qt converts them.
    return property.write(component, value);
}

bool ToIndex(const QString& text, int& index)
{
    bool ok = false;
    index = text.toInt(&ok);
    // Only non-negative integers count, so "-1" and "2a" are both rejected as indexes.
    return ok && index >= 0;
}

bool SetRowTexts(QAbstractItemModel* model, int column, const QStringList& lines)
{
    // qMax lets column 0 through for a model that reports no columns.
    if (column < 0 || column >= qMax(1, model->columnCount()))
        return false;
    // A shorter list keeps the remaining rows: code may rely on their places. A longer one
    // appends rows, so a list can be filled from the language source alone.
    if (lines.size() > model->rowCount())
        model->insertRows(model->rowCount(), int(lines.size()) - model->rowCount());
    bool changed = false;
    // Also bounded by rowCount in case insertRows added fewer rows than asked; the result is true
    // if any row took its text.
    for (int row = 0; row < lines.size() && row < model->rowCount(); ++row)
        changed |= model->setData(model->index(row, column), lines[row], Qt::DisplayRole);
    return changed;
}

int FindSection(const QAbstractItemModel* model, const QString& id)
{
    int index;
    // A numeric id is always a section index, never compared with the UserRole ids.
    if (ToIndex(id, index))
        return index < model->columnCount() ? index : -1;
    for (int section = 0; section < model->columnCount(); ++section) {
        const QString sectionId = model->headerData(section, Qt::Horizontal, Qt::UserRole).toString();
        // Sections without a UserRole id are never matched.
        if (!sectionId.isEmpty() && QString::compare(sectionId, id, Qt::CaseInsensitive) == 0)
            return section;
    }
    return -1;
}

} // namespace

void TComponentTexts::AddAdapter(std::unique_ptr<TAdapter> adapter)
{
    Adapters().push_back(std::move(adapter));
}

bool TComponentTexts::IsOwnRoot(const QObject* object)
{
    // indexOfClassInfo also searches inherited class info, so a subclass of a root is a root too;
    // adapters can name further roots.
    if (object->metaObject()->indexOfClassInfo(kLocalizeRootInfo) >= 0)
        return true;
    for (const auto& adapter : Adapters()) {
        if (adapter->IsOwnRoot(object))
            return true;
    }
    return false;
}

QObject* TComponentTexts::FindOwned(QObject* owner, const QString& name)
{
    if (!owner || name.isEmpty())
        return nullptr;
    // Breadth first, so a name near the owner wins over the same name deeper down.
    QObjectList level = owner->children();
    while (!level.isEmpty()) {
        QObjectList next;
        for (QObject* object : std::as_const(level)) {
            if (QString::compare(object->objectName(), name, Qt::CaseInsensitive) == 0)
                return object;
            // A nested root is still matched by its own name, but its children are not searched:
            // they belong to that root's section.
            if (!IsOwnRoot(object))
                next += object->children();
        }
        level = std::move(next);
    }
    return nullptr;
}

bool TComponentTexts::SetModelText(QAbstractItemModel* model, int column, const QString& path,
                                   const QString& value)
{
    if (!model)
        return false;
    // "header.2" gives kind "header" and tail "2"; "items" alone has no dot and sets every row.
    const QString kind = path.section(u'.', 0, 0);
    const bool whole = !path.contains(u'.');
    const QString tail = path.section(u'.', 1);
    if (kind.compare(QLatin1String("items"), Qt::CaseInsensitive) == 0) {
        if (whole)
            return SetRowTexts(model, column, SplitTextLines(value));
        int row;
        if (!ToIndex(tail, row) || row >= model->rowCount())
            return false;
        return model->setData(model->index(row, column), value, Qt::DisplayRole);
    }
    if (kind.compare(QLatin1String("header"), Qt::CaseInsensitive) == 0) {
        if (whole) {
            const QStringList lines = SplitTextLines(value);
            bool changed = false;
            // Lines beyond the column count are dropped; header texts never add columns.
            for (int section = 0; section < lines.size() && section < model->columnCount(); ++section)
                changed |= model->setHeaderData(section, Qt::Horizontal, lines[section], Qt::DisplayRole);
            return changed;
        }
        const int section = FindSection(model, tail);
        return section >= 0 && model->setHeaderData(section, Qt::Horizontal, value, Qt::DisplayRole);
    }
    return false;
}

bool TComponentTexts::SetText(QObject* component, const QString& path, const QString& value)
{
    if (!component || path.isEmpty())
        return false;
    for (const auto& adapter : Adapters()) {
        if (adapter->SetText(component, path, value))
            return true;
    }
    if (auto* model = qobject_cast<QAbstractItemModel*>(component)) {
        // A model's own texts are tried on column 0 before its properties.
        if (SetModelText(model, 0, path, value))
            return true;
    }
    const qsizetype dot = path.indexOf(u'.');
    if (dot < 0) {
        const QMetaProperty property = FindProperty(component, path);
        return property.isValid() && WriteProperty(component, property, value);
    }
    const QString head = path.left(dot);
    const QString tail = path.mid(dot + 1);
    const QMetaProperty property = FindProperty(component, head);
    if (property.isValid()) {
        // A string list takes the whole value, whatever follows in the path.
        if (property.metaType().id() == QMetaType::QStringList)
            return WriteProperty(component, property, value);
        // A QObject-pointer property leads into the object it holds; a null pointer makes the
        // recursive call return false at its first check.
        if (property.metaType().flags().testFlag(QMetaType::PointerToQObject))
            return SetText(property.read(component).value<QObject*>(), tail, value);
    }
    // Any other head, including a property of another type, is looked up as an owned child:
    // "LoginAction.toolTip" finds the child named LoginAction and sets its toolTip. No such child
    // makes the recursive call return false.
    return SetText(FindOwned(component, head), tail, value);
}
