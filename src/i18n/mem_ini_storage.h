#pragma once
// In-memory sections of a language: the merged content of its language sources. Sections and
// keys are found without regard to letter case and kept sorted.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

// Lines of a text as a string list takes them: CR LF, LF or CR end a line, and a final line
// break adds no empty line.
QStringList SplitTextLines(const QString& text);

// A sorted list of names, letter case ignored, each owning one object.
template <class T>
class TFastStrings {
public:
    int Count() const { return int(fEntries.size()); }
    const QString& Name(int index) const { return fEntries[size_t(index)].Name; }
    T* Object(int index) const { return fEntries[size_t(index)].Object.get(); }

    // True when the name is there; `index` is its place or the place where it would go.
    bool Find(const QString& name, int& index) const
    {
        auto it = std::lower_bound(fEntries.begin(), fEntries.end(), name,
            [](const TEntry& entry, const QString& key) {
                return QString::compare(entry.Name, key, Qt::CaseInsensitive) < 0;
            });
        index = int(it - fEntries.begin());
        return it != fEntries.end() && QString::compare(it->Name, name, Qt::CaseInsensitive) == 0;
    }
    T* Insert(int index, QString name, std::unique_ptr<T> object)
    {
        auto it = fEntries.insert(fEntries.begin() + index, TEntry{std::move(name), std::move(object)});
        return it->Object.get();
    }
    void Remove(int index) { fEntries.erase(fEntries.begin() + index); }
    void Clear() { fEntries.clear(); }

private:
    struct TEntry {
        QString Name;
        std::unique_ptr<T> Object;
    };
    std::vector<TEntry> fEntries;
};

// A named list whose entries own their objects; destroying the list destroys them.
template <class T>
class TDalorTranslateList {
public:
    int Count() const { return fList.Count(); }
    bool Contains(const QString& aName) const
    {
        int index;
        return fList.Find(aName, index);
    }
    void Delete(const QString& aName)
    {
        int index;
        if (fList.Find(aName, index))
            fList.Remove(index);
    }
    void Clear() { fList.Clear(); }

protected:
    TFastStrings<T> fList;
};

struct TDalorTranslateValue {
    QString fValue;
};

// One section: its keys with their raw values (escapes and variables are applied when served).
class TDalorTranslateSection : public TDalorTranslateList<TDalorTranslateValue> {
public:
    explicit TDalorTranslateSection(QString aName) : fName(std::move(aName)) {}

    const QString& Name() const { return fName; }
    const QString& GetName(int aIndex) const { return fList.Name(aIndex); }
    const QString& GetValue(int aIndex) const { return fList.Object(aIndex)->fValue; }

    // The value of a key, or nullptr when the section lacks it.
    const QString* Find(const QString& aName) const;
    // Sets a key's value; returns the previous one (empty for a new key).
    QString Write(const QString& aName, const QString& aValue);

private:
    QString fName;
};

// All sections of the current language.
class TDalorTranslateSections : public TDalorTranslateList<TDalorTranslateSection> {
public:
    // Merges the lines of one source: a section met again continues, a key met again replaces
    // its value; comments, lines before the first section and lines without "=" are skipped.
    void SetStrings(const QStringList& List);
    QString ReadString(const QString& aSection, const QString& aName, const QString& aDefault) const;
    // Sets a value, creating section and key as needed; returns the previous value.
    QString ReplaceString(const QString& aSection, const QString& aName, const QString& aNewText);
    bool FindSection(const QString& aName, TDalorTranslateSection*& aSection) const;
    const TDalorTranslateSection* Section(int aIndex) const { return fList.Object(aIndex); }

private:
    TDalorTranslateSection* Obtain(const QString& aName);
};
