// The standard message boxes: captions from the message table, the default button, the answer.
#include "source_folder.h"

#include "i18n/utils.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Each test here uses the resource translator in Russian, so a Russian caption shows that the text
// came from the message table.
class MessageBoxes : public TProcessTranslatorTest {
protected:
    void SetUp() override
    {
        TProcessTranslatorTest::SetUp();
        TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
        Translator().SetLanguage(QStringLiteral("Russian"));
    }

    // Runs `action` on the modal box as soon as it is up.
    static void WhenModal(std::function<void(QMessageBox*)> action)
    {
        // The modal calls below block until their box closes, so the action must be queued first;
        // the timer polls every 5 ms until a modal message box is up. The timer lives on the heap,
        // outside the calling scope, and removes itself once it has acted.
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                timer->stop();
                // deleteLater is used instead of delete because this runs inside the timer's own
                // timeout handler.
                timer->deleteLater();
                action(box);
            }
        });
        timer->start();
    }

    static QStringList Captions(const QMessageBox& box)
    {
        QStringList captions;
        for (QAbstractButton* button : box.buttons())
            captions.append(button->text());
        // Sorted, so the checks do not depend on the order in which the box lays out its buttons.
        captions.sort();
        return captions;
    }
};

TEST_F(MessageBoxes, KindsHaveOneCloseButtonThatIsTheDefault)
{
    const std::unique_ptr<QMessageBox> box = CreateMsgBox(QMessageBox::Warning, QStringLiteral("T"), QStringLiteral("X"));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(Captions(*box), QStringList{"Закрыть"});
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Закрыть"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("T"));
    EXPECT_EQ(box->text(), QStringLiteral("X"));
}

TEST_F(MessageBoxes, QuestionHasYesAndNoWithTheChosenDefault)
{
    // Both defaults are tried, so the default button must follow the argument rather than a fixed
    // choice.
    for (QMessageBox::StandardButton def : {QMessageBox::Yes, QMessageBox::No}) {
        const std::unique_ptr<QMessageBox> box = CreateYesNoBox(QStringLiteral("T"), QStringLiteral("?"), def);
        EXPECT_EQ(Captions(*box), (QStringList{"Да", "Нет"}));
        EXPECT_EQ(box->defaultButton()->text(), def == QMessageBox::Yes ? QStringLiteral("Да") : QStringLiteral("Нет"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
    }
}

TEST_F(MessageBoxes, AskYesNoReturnsTheAnswer)
{
    // Return must pick the default: No when No is passed, Yes when no default is given.
    WhenModal([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(AskYesNo(QStringLiteral("T"), QStringLiteral("Enter takes the default"), QMessageBox::No), QMessageBox::No);

    WhenModal([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(AskYesNo(QStringLiteral("T"), QStringLiteral("Enter takes the default")), QMessageBox::Yes);

    // Escape must answer No, whatever the default.
    WhenModal([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(AskYesNo(QStringLiteral("T"), QStringLiteral("Escape answers No")), QMessageBox::No);

    // Clicks the button found by its caption, so the answer comes from that button and not from
    // the default.
    WhenModal([](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Да"))
                button->click();
        }
    });
    EXPECT_EQ(AskYesNo(QStringLiteral("T"), QStringLiteral("A click"), QMessageBox::No), QMessageBox::Yes);
}

TEST_F(MessageBoxes, ShowFunctionsAreModalAndClose)
{
    QStringList seen;
    // Each show function takes a title, a text and a trailing 0. The record joins the icon number
    // with the default caption, and Escape closes each box so the loop can go on.
    for (auto show : {&ShowErrorMsg, &ShowInfoMsg, &ShowWarningMsg}) {
        WhenModal([&seen](QMessageBox* box) {
            seen.append(QString::number(int(box->icon())) + box->defaultButton()->text());
            QTest::keyClick(box, Qt::Key_Escape);
        });
        show(QStringLiteral("Title"), QStringLiteral("Text"), 0);
    }
    EXPECT_EQ(seen, (QStringList{QString::number(int(QMessageBox::Critical)) + "Закрыть",
                                 QString::number(int(QMessageBox::Information)) + "Закрыть",
                                 QString::number(int(QMessageBox::Warning)) + "Закрыть"}));
}

} // namespace
