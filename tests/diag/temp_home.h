#pragma once
// A temporary home for the data folders: the XDG folders and the machine-wide folder point into a
// fresh temporary folder for each test. Qt reads these variables on every QStandardPaths call, so
// setting them in SetUp is enough; test mode of QStandardPaths is not used because it points into
// the real home.

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

class TTempHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.isValid());
        Set("XDG_DATA_HOME", Path(QStringLiteral("data")));
        Set("XDG_CONFIG_HOME", Path(QStringLiteral("config")));
        Set("KOVI_COMMON_DATA_DIR", Path(QStringLiteral("common")));
    }

    void TearDown() override
    {
        for (const auto& [name, value] : fSaved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    QString Path(const QString& relative) const { return fHome.filePath(relative); }

    void Set(const char* name, const QString& value)
    {
        fSaved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value.toLocal8Bit());
    }

    void Unset(const char* name)
    {
        fSaved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qunsetenv(name);
    }

private:
    QTemporaryDir fHome;
    std::vector<std::pair<const char*, QByteArray>> fSaved;
};
