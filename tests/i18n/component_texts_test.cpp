/*
 * Checks how a translator applies sectioned text lines to a tree of QObjects: which class sections
 * apply, how dotted paths find owned objects and object-valued properties, how values are
 * unescaped and converted, and how list models and table headers take texts. The fixture builds
 * one form holding a panel, a frame marked by class info as its own localization root, an unowned
 * buddy object, a string-list model and a header model. Each test then loads lines into the
 * translator's sections and calls Localize on the form. TComponentTexts::FindOwned and IsOwnRoot
 * are also checked on their own.
 */
#include "i18n/component_texts.h"
#include "i18n/translate.h"

#include <QAbstractTableModel>
#include <QStringListModel>

#include <gtest/gtest.h>

// Components with texts of every kind a path can reach.
class TBaseThing : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption MEMBER fCaption)
    Q_PROPERTY(QString hint MEMBER fHint)
    Q_PROPERTY(int count MEMBER fCount)
    Q_PROPERTY(TMode mode MEMBER fMode)
    Q_PROPERTY(QStringList lines MEMBER fLines)
    Q_PROPERTY(QObject* buddy MEMBER fBuddy)
    Q_PROPERTY(QString fixed READ Fixed CONSTANT)

public:
    // Registered with Q_ENUM so a key name such as mdFull converts into the mode property.
    enum TMode { mdNone, mdFull };
    Q_ENUM(TMode)

    using QObject::QObject;
    // Backs a read-only CONSTANT property, which a fixed= line must leave unchanged.
    QString Fixed() const { return QStringLiteral("fixed"); }

    QString fCaption, fHint;
    int fCount = 0;
    TMode fMode = mdNone;
    QStringList fLines;
    QObject* fBuddy = nullptr;
};

class TDerivedThing : public TBaseThing {
    Q_OBJECT
public:
    using TBaseThing::TBaseThing;
};

// The KoviLocalizeRoot class info makes IsOwnRoot true: name searches from outside do not enter
// such an object, and its children are reached only by a path that names it.
class TFrameThing : public TBaseThing {
    Q_OBJECT
    Q_CLASSINFO("KoviLocalizeRoot", "true")
public:
    using TBaseThing::TBaseThing;
};

// Header texts kept by the model itself; sections answer Qt::UserRole with a column id.
class TColumnsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& = {}) const override { return 0; }
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    // Horizontal sections answer UserRole with a column id and DisplayRole with the stored title;
    // QStringList::value gives an empty value for sections out of range.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::UserRole)
            return QStringList{"id", "price", "amount"}.value(section);
        return role == Qt::DisplayRole ? fTitles.value(section) : QVariant();
    }
    // Accepts only horizontal display titles for sections 0 to 2, so a header line naming section
    // 7 changes nothing.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 3)
            return false;
        fTitles[section] = value.toString();
        return true;
    }
    QStringList fTitles{"", "", ""};
};

namespace {

TBaseThing* Make(QObject* parent, const char* name)
{
    auto* thing = new TBaseThing(parent);
    thing->setObjectName(QString::fromUtf8(name));
    return thing;
}

class Localize : public ::testing::Test {
protected:
    void SetUp() override
    {
        fForm.setObjectName(QStringLiteral("Form"));
        fPanel = Make(&fForm, "Panel");
        fButton = Make(fPanel, "LoginButton");
        fTwin = Make(fPanel, "Twin");
        fFrame = new TFrameThing(&fForm);
        fFrame->setObjectName(QStringLiteral("Frame"));
        fInner = Make(fFrame, "Inner");
        fFrameTwin = Make(fFrame, "Twin");
        fFrameTwinDeeper = Make(fFrameTwin, "Deep");
        // The buddy has no parent, so it is reached only through the form's buddy property, and
        // TearDown deletes it.
        fBuddy = new TBaseThing;
        fForm.fBuddy = fBuddy;
        fChoices = new QStringListModel(QStringList{"one", "two"}, &fForm);
        fChoices->setObjectName(QStringLiteral("Choices"));
        fColumns = new TColumnsModel(&fForm);
        fColumns->setObjectName(QStringLiteral("Columns"));
        // Gives the translator a Variables section defining firm before any test loads its own
        // lines.
        fTranslator.Sections().SetStrings(QStringList{"[Variables]", "firm=acme"});
    }
    void TearDown() override { delete fBuddy; }

    // Replaces the translator's lines with one section header plus the given lines, then localizes
    // the form; lastClass, when given, limits which class sections are applied.
    void Apply(const QString& section, const QStringList& lines, const QMetaObject* lastClass = nullptr)
    {
        QStringList source{QLatin1Char('[') + section + QLatin1Char(']')};
        source += lines;
        fTranslator.Sections().SetStrings(source);
        fTranslator.Localize(&fForm, lastClass);
    }

    TDalorFileTranslator fTranslator;
    TDerivedThing fForm;
    TBaseThing *fPanel, *fButton, *fTwin, *fInner, *fFrameTwin, *fFrameTwinDeeper, *fBuddy;
    TFrameThing* fFrame;
    QStringListModel* fChoices;
    TColumnsModel* fColumns;
};

TEST_F(Localize, DerivedClassSectionWinsOverBaseSection)
{
    // Both sections set caption and only the base sets hint: the derived value wins where both
    // define a key, and the base still supplies the rest.
    fTranslator.Sections().SetStrings(QStringList{"[TBaseThing]", "caption=base", "hint=base hint",
                                                  "[TDerivedThing]", "caption=derived"});
    fTranslator.Localize(&fForm);
    EXPECT_EQ(fForm.fCaption, QStringLiteral("derived"));
    EXPECT_EQ(fForm.fHint, QStringLiteral("base hint"));
}

TEST_F(Localize, LastClassStopsTheAncestors)
{
    fTranslator.Sections().SetStrings(QStringList{"[TBaseThing]", "hint=base hint", "[TDerivedThing]", "caption=derived"});
    // With TDerivedThing as the last class the base section is not consulted, so hint stays empty.
    fTranslator.Localize(&fForm, &TDerivedThing::staticMetaObject);
    EXPECT_EQ(fForm.fCaption, QStringLiteral("derived"));
    EXPECT_EQ(fForm.fHint, QString());
}

TEST_F(Localize, ValuesTakeEscapesAndVariables)
{
    // \_ becomes a space and \n a newline; ${nobody} names no variable and is kept as written,
    // while the \t after it still becomes a tab.
    Apply(QStringLiteral("TDerivedThing"), {"caption=\\_${Firm}\\n", "hint=${nobody}\\t"});
    EXPECT_EQ(fForm.fCaption, QStringLiteral(" Acme\n"));
    EXPECT_EQ(fForm.fHint, QStringLiteral("${nobody}\t"));
}

TEST_F(Localize, PathsReachPropertiesOfOwnedComponents)
{
    // A lower-case section name still selects TDerivedThing's section.
    Apply(QStringLiteral("tderivedthing"), {
        "LoginButton.caption=Log in",          // found below the panel
        "Panel.LoginButton.hint=Connect",      // or through it
        "loginbutton.CAPTION=Log in!",         // names and properties ignore letter case; later line wins
        "mode=mdFull",                         // enumeration keys convert
        "lines=first\\r\\nsecond",             // a string list takes the lines
        "Panel.lines.Strings=a\\nb",           // whatever follows it
        "buddy.caption=through a property",    // an object-valued property
        "Twin.caption=mine",                   // the form's own, not the frame's shallower one
        "Inner.caption=not reached",           // inside a frame: the frame's own
        "Frame.Inner.caption=reached",         // unless the path goes through the frame
        "Frame.Twin.Deep.caption=deep",
        "Nobody.caption=ignored", "caption.more=ignored", "fixed=ignored", "unknown=ignored",
        "LoginButton.=ignored", ".caption=ignored", "count=not a number",
    });
    EXPECT_EQ(fButton->fCaption, QStringLiteral("Log in!"));
    EXPECT_EQ(fButton->fHint, QStringLiteral("Connect"));
    EXPECT_EQ(fForm.fCount, 0); // a text that does not convert is skipped
    EXPECT_EQ(fForm.fMode, TBaseThing::mdFull);
    EXPECT_EQ(fForm.fLines, (QStringList{"first", "second"}));
    EXPECT_EQ(fPanel->fLines, (QStringList{"a", "b"}));
    EXPECT_EQ(fBuddy->fCaption, QStringLiteral("through a property"));
    EXPECT_EQ(fTwin->fCaption, QStringLiteral("mine"));
    // The frame's Twin stays untouched because the frame hides its children from a bare name.
    EXPECT_EQ(fFrameTwin->fCaption, QString());
    EXPECT_EQ(fInner->fCaption, QStringLiteral("reached"));
    EXPECT_EQ(fFrameTwinDeeper->fCaption, QStringLiteral("deep"));
    // No line reached the form's own caption: the lines that failed to resolve were dropped rather
    // than applied to the form.
    EXPECT_EQ(fForm.fCaption, QString());
    EXPECT_EQ(fForm.Fixed(), QStringLiteral("fixed"));
}

TEST_F(Localize, NumbersConvert)
{
    Apply(QStringLiteral("TDerivedThing"), {"count=42"});
    EXPECT_EQ(fForm.fCount, 42);
}

TEST_F(Localize, ModelsTakeItemAndHeaderTexts)
{
    // First pass: three items grow a two-row model to three rows; two header titles fill sections
    // 0 and 1, and the amount id fills section 2.
    Apply(QStringLiteral("TDerivedThing"), {
        "Choices.items=Один\\r\\nДва\\r\\nТри", // a longer list appends
        "Columns.header=No.\\nPrice",          // a shorter one leaves the rest
        "Columns.header.amount=Amount",        // a section by its id
        "Columns.header.7=ignored", "Choices.items.9=ignored",
    });
    EXPECT_EQ(fChoices->stringList(), (QStringList{"Один", "Два", "Три"}));
    EXPECT_EQ(fColumns->fTitles, (QStringList{"No.", "Price", "Amount"}));

    // Second pass works by index on what is already there: a one-item list replaces only row 0,
    // items.2 replaces row 2, header.1 renames section 1, and everything else keeps the first
    // pass's texts.
    Apply(QStringLiteral("TDerivedThing"), {"Choices.items=Uno", "Choices.items.2=Tres", "Columns.header.1=Cost"});
    EXPECT_EQ(fChoices->stringList(), (QStringList{"Uno", "Два", "Tres"}));
    EXPECT_EQ(fColumns->fTitles, (QStringList{"No.", "Cost", "Amount"}));
}

TEST(ComponentTexts, FindOwnedIsNearestFirstAndSkipsRoots)
{
    QObject owner;
    // A deep Target under A and a shallow target directly under owner: lookup ignores case and
    // prefers the shallower match, and after that one is deleted it finds the deeper one.
    TBaseThing* deep = Make(Make(&owner, "A"), "Target");
    TBaseThing* shallow = Make(&owner, "target");
    EXPECT_EQ(TComponentTexts::FindOwned(&owner, QStringLiteral("TARGET")), shallow);
    delete shallow;
    EXPECT_EQ(TComponentTexts::FindOwned(&owner, QStringLiteral("Target")), deep);
    auto* frame = new TFrameThing(&owner);
    Make(frame, "Hidden");
    // Hidden lives under a frame, which FindOwned does not enter; an empty name finds nothing.
    EXPECT_EQ(TComponentTexts::FindOwned(&owner, QStringLiteral("Hidden")), nullptr);
    EXPECT_EQ(TComponentTexts::FindOwned(&owner, QString()), nullptr);
    EXPECT_TRUE(TComponentTexts::IsOwnRoot(frame));
    EXPECT_FALSE(TComponentTexts::IsOwnRoot(deep));
}

} // namespace

#include "component_texts_test.moc"
