// One main for every test program: the Qt application object first, then GoogleTest. Built with
// KOVI_TEST_GUI it creates a QApplication on the offscreen platform, for tests of windows.
#include "diag/startup.h"

#ifdef KOVI_TEST_GUI
#include <QApplication>
using TTestApplication = QApplication;
#else
#include <QCoreApplication>
using TTestApplication = QCoreApplication;
#endif
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    PrepareProcess();
    // What the code under test writes to the data folders (error logs, settings) lands in a
    // temporary home, never in the real one; child programs inherit it.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("KOVI_COMMON_DATA_DIR", home.filePath(QStringLiteral("common")).toLocal8Bit());
#ifdef KOVI_TEST_GUI
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
#endif
    TTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
