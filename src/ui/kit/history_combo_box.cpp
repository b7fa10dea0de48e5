/*
 * Keeps an editable combo box's drop-down as a newest-first history, stored in QSettings as comma
 * text. The list is read on the first show or by LoadHistory. The destructor writes it back only
 * after a load, so a box never shown leaves the stored list alone. ToCommaText and FromCommaText
 * turn the list into that single value and back.
 */
#include "ui/kit/history_combo_box.h"

#include <QLineEdit>
#include <QSettings>

#include <algorithm>

THistoryComboBox::THistoryComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // With NoInsert, pressing Enter adds nothing; items change only through AddToHistory and
    // SetHistory.
    setInsertPolicy(QComboBox::NoInsert);
}

THistoryComboBox::~THistoryComboBox()
{
    if (fLoaded)
        SaveHistory();
}

void THistoryComboBox::AddToHistory(const QString& text)
{
    if (text.isEmpty())
        return;
    QStringList items = History();
    // With ["abc", "Def"], adding "DEF" removes "Def" and gives ["DEF", "abc"].
    items.removeIf([&text](const QString& item) { return item.compare(text, Qt::CaseInsensitive) == 0; });
    items.prepend(text);
    SetHistory(items);
    setCurrentIndex(0);
}

QStringList THistoryComboBox::History() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void THistoryComboBox::SetHistory(const QStringList& items)
{
    // clear() would empty the edit field, so the typed text is put back afterwards.
    const QString text = currentText();
    clear();
    addItems(items);
    setEditText(text);
}

QString THistoryComboBox::StoreKey() const
{
    if (fRegPath.isEmpty() || objectName().isEmpty())
        return {};
    // "KOVI\Dealing" is the store of organisation KOVI, application Dealing; the values sit in
    // its group "History".
    return QStringLiteral("History/") + objectName();
}

void THistoryComboBox::LoadHistory()
{
    // Set first, even when no key exists, so a later show does not load again.
    fLoaded = true;
    const QString key = StoreKey();
    if (key.isEmpty())
        return;
    const QSettings store(QStringLiteral("KOVI"), QStringLiteral("Dealing"));
    const QVariant value = store.value(key);
    // An INI value with unquoted commas comes back as a list: join it again.
    const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
    SetHistory(FromCommaText(text));
}

void THistoryComboBox::SaveHistory() const
{
    const QString key = StoreKey();
    if (key.isEmpty())
        return;
    QSettings store(QStringLiteral("KOVI"), QStringLiteral("Dealing"));
    store.setValue(key, ToCommaText(History()));
}

void THistoryComboBox::showEvent(QShowEvent* event)
{
    if (!fLoaded)
        LoadHistory();
    QComboBox::showEvent(event);
}

QString THistoryComboBox::ToCommaText(const QStringList& items)
{
    QStringList parts;
    for (const QString& item : items) {
        // Any character up to the blank, control characters included, forces quotes, so [a b, x]
        // becomes "a b",x.
        const bool quote = item.contains(u',') || item.contains(u'"')
            || std::any_of(item.begin(), item.end(), [](QChar c) { return c <= u' '; });
        if (quote)
            parts << u'"' + QString(item).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else
            parts << item;
    }
    return parts.join(u',');
}

QStringList THistoryComboBox::FromCommaText(const QString& text)
{
    QStringList items;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        QString item;
        // Inside quotes a doubled quote stands for one and commas are kept, so "x""y" reads back
        // as x"y.
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Anything after the closing quote up to the comma belongs to no item.
            while (i < n && text[i] != u',')
                ++i;
        } else {
            while (i < n && text[i] != u',')
                item += text[i++];
        }
        items << item;
        // Skips the comma. Text ending in a comma yields no empty last item, while a leading comma
        // gives an empty first one; empty text gives an empty list.
        ++i; // the comma
    }
    return items;
}
