// The counterparty choice on a dealer logged on to the local dealing server: Petrov (SEVB) and
// Smirnov (VOLGA) are online, the currency broker KOVI is not.
#include "core/two_firms_fixture.h"

#include "ui/frame_cpfirm.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each test gets a fresh frame on top of the two-firm setup; nothing here calls Init, so every
// test does that itself, with or without a starting firm.
struct CpFirmFrame : TTwoFirms {
    TCpFirmFrame frame;

    // Smirnov's logon reaches Petrov's firm list a moment after his own logon.
    void SetUp() override
    {
        TTwoFirms::SetUp();
        // The first test asserts that the VOLGACB entry is listed and that every listed firm is
        // online, so it needs VOLGA to count as online before the frame is built; 5000 ms is the
        // limit.
        ASSERT_TRUE(PumpUntil([&] { return Petrov.Manager.FindFirm("VOLGA")->Online(); }, 5000));
    }

    // Returns the item labels' texts in the frame's order, so a test can compare them with lists
    // such as {"KOVI, ", "VOLGACB, "}.
    QStringList Items() const
    {
        QStringList texts;
        for (const QLabel* item : frame.FirmItems())
            texts << item->text();
        return texts;
    }
    // Matches on the code followed by a space, so a code never matches a longer code that begins
    // with it. Returns -1 when no entry has the code, which is how the first test checks that
    // offline KOVI is not offered.
    int Entry(const QString& code) const
    {
        for (int i = 0; i < frame.FirmComboBox()->count(); ++i)
            if (frame.FirmComboBox()->itemText(i).startsWith(code + " "))
                return i;
        return -1;
    }
    // Emitting activated() drives the frame as a user's pick would. A failed ASSERT in this helper
    // returns from the helper only, and the caller's following checks then fail in turn.
    void Choose(const QString& code)
    {
        const int index = Entry(code);
        ASSERT_GE(index, 0) << code.toStdString();
        Q_EMIT frame.FirmComboBox()->activated(index);
    }
};

TEST_F(CpFirmFrame, WithoutAFirmItStartsEmptyInMultiModeWithTheFirmsOnline)
{
    // The spy is made before Init, so signals sent during Init are counted too.
    QSignalSpy changes(&frame, &TCpFirmFrame::ContactsChanged);
    frame.Init(&Petrov.Manager, nullptr);
    EXPECT_TRUE(frame.MultiMode());
    EXPECT_EQ(frame.GetCpFirmCount(), 0);
    ASSERT_GE(Entry("VOLGACB"), 0);
    EXPECT_LT(Entry("KOVI"), 0); // offline
    // Every entry's item data must be the code of a known firm, and each of those firms must be
    // online.
    for (int i = 0; i < frame.FirmComboBox()->count(); ++i) {
        const TKoviChatFirm* firm = Petrov.Manager.FindFirm(frame.FirmComboBox()->itemData(i).toString());
        ASSERT_NE(firm, nullptr);
        EXPECT_TRUE(firm->Online());
    }

    Choose("VOLGACB");
    EXPECT_EQ(frame.GetCpFirmCount(), 1);
    EXPECT_EQ(frame.GetCpFirm(0), Petrov.Manager.FindFirm("VOLGA"));
    // After a pick the combo's text is cleared and ready for the next firm.
    EXPECT_EQ(frame.FirmComboBox()->currentText(), "");
    Choose("VOLGACB"); // chosen once
    EXPECT_EQ(frame.GetCpFirmCount(), 1);
    EXPECT_EQ(Items().size(), 1);
    // Only a lower bound is checked, so the exact number of signals for the two picks is left
    // open.
    EXPECT_GE(changes.count(), 2);
}

TEST_F(CpFirmFrame, TheFirmOpenedForIsChosenEvenOfflineAndClickingAnItemDropsIt)
{
    TKoviChatFirm* broker = Petrov.Manager.FindFirm("KOVI");
    ASSERT_TRUE(broker && !broker->Online());
    frame.Init(&Petrov.Manager, broker);
    EXPECT_FALSE(frame.MultiMode());
    ASSERT_EQ(frame.GetCpFirmCount(), 1);
    EXPECT_EQ(frame.GetCpFirm(0), broker);
    // The code label has a trailing space, and the name is shown in brackets.
    EXPECT_EQ(frame.findChild<QLabel*>("FirmId")->text(), "KOVI ");
    EXPECT_EQ(frame.findChild<QLabel*>("FirmName")->text(), "(" + broker->FirmName() + ")");

    // Adding a contact switches a single-firm frame to multi mode.
    frame.AppendContact();
    EXPECT_TRUE(frame.MultiMode());
    Choose("VOLGACB");
    EXPECT_EQ(Items(), QStringList({"KOVI, ", "VOLGACB, "}));
    // choosing a chosen firm again moves its item to the end
    frame.AddFirm(broker);
    EXPECT_EQ(Items(), QStringList({"VOLGACB, ", "KOVI, "}));
    EXPECT_EQ(frame.GetCpFirmCount(), 2);
    // The second item is KOVI's; its tooltip ends with the instruction on a new line.
    EXPECT_TRUE(frame.FirmItems()[1]->toolTip().endsWith("\r\n(click to exclude the contact from the list)"));

    QLabel* kovi = frame.FirmItems()[1];
    // The guard becomes null only when the label is destroyed.
    QPointer<QLabel> guard(kovi);
    QTest::mouseClick(kovi, Qt::LeftButton);
    EXPECT_EQ(frame.GetCpFirmCount(), 1);
    EXPECT_EQ(frame.GetCpFirm(0), Petrov.Manager.FindFirm("VOLGA"));
    EXPECT_EQ(Items(), QStringList({"VOLGACB, "}));
    // The click removes the label through a deferred delete. It stays alive until the posted
    // DeferredDelete events are delivered, and only then is the guard null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// An explicit font makes the widths repeatable. The code is padded with spaces to a 100 px column:
// "AB " plus spaces measures at least 100 px, and with one space fewer it measures under 100, so
// the padding is the least that reaches the column.
TEST(CpFirmEntry, TheCodeIsPaddedToTheColumn)
{
    TKoviChatFirm firm(nullptr, 0, "ID", "AB", "Alpha Bank");
    const QFontMetrics metrics(QFont("DejaVu Sans", 10));
    const QString text = TCpFirmFrame::FirmEntryText(firm, metrics);
    EXPECT_TRUE(text.endsWith(" Alpha Bank"));
    const QString code = text.left(text.size() - QString(" Alpha Bank").size());
    EXPECT_TRUE(code.startsWith("AB "));
    EXPECT_GE(metrics.horizontalAdvance(code), 100);
    EXPECT_LT(metrics.horizontalAdvance(code.chopped(1)), 100);
}

} // namespace
