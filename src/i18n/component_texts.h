#pragma once
// Sets the texts of a component and of the components it owns along a key path of a language
// section, such as "LoginAction.toolTip", "WordMode.items" or "BlotterView.header.2". A
// component owns the named objects below it, except those inside another localisation root (a
// frame or a separate window), which localises its own. Every failure is skipped.

#include <QString>

#include <memory>

class QAbstractItemModel;
class QObject;

// Class info that makes a class a localisation root: a frame whose section and component names
// are its own. The oldest class declaring it is the last class its localisation applies.
inline constexpr char kLocalizeRootInfo[] = "KoviLocalizeRoot";

class TComponentTexts {
public:
    // Texts a component keeps outside its Qt properties (item lists, headers, tabs), and which
    // descendants are roots of their own; the GUI library installs one for widgets.
    class TAdapter {
    public:
        virtual ~TAdapter() = default;
        virtual bool SetText(QObject* component, const QString& path, const QString& value) = 0;
        virtual bool IsOwnRoot(const QObject* object) const = 0;
    };

    static void AddAdapter(std::unique_ptr<TAdapter> adapter);

    // `HandleIdent`: true when something took the value.
    static bool SetText(QObject* component, const QString& path, const QString& value);
    // The nearest object below `owner` with this name (letter case ignored).
    static QObject* FindOwned(QObject* owner, const QString& name);
    static bool IsOwnRoot(const QObject* object);

    // "items" (all lines), "items.N", "header" (all lines), "header.N" or "header.<id>", where
    // id is what a header section gives for Qt::UserRole: texts kept by an item model.
    static bool SetModelText(QAbstractItemModel* model, int column, const QString& path,
                             const QString& value);
};
