#pragma once
// A settings folder of its own per test and an empty legacy registry (the QSettings file of the
// temporary home that the shared test main sets up), with helpers to fill both.

#include "diag/logging.h"
#include "settings/settings.h"
#include "ticket/print_qstring.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class SettingsFixture : public ::testing::Test {
public:
    static std::unique_ptr<QSettings> Registry()
    {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KOVI"),
                                           QStringLiteral("Dealing"));
    }
    static void SetRegistry(std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        const auto registry = Registry();
        for (const auto& [key, value] : values)
            registry->setValue(QString::fromLatin1(key), value);
        registry->sync();
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        const auto registry = Registry();
        // The legacy registry must be the temporary home's, never the real one.
        const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
        ASSERT_FALSE(home.isEmpty());
        ASSERT_TRUE(registry->fileName().startsWith(home)) << registry->fileName().toStdString();
        registry->clear();
        registry->sync();
    }
    void TearDown() override
    {
        const auto registry = Registry();
        registry->clear();
        registry->sync();
    }

    QString FilePath() const { return fDir.filePath(QStringLiteral("settings.xml")); }
    void WriteFile(const QByteArray& bytes) const
    {
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A document with the root and the given inner XML.
    void WriteSettings(const char* inner) const
    {
        WriteFile(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dealing>") + inner + "</Dealing>\n");
    }
    TKoviChatSettings Loaded() const
    {
        TKoviChatSettings settings;
        settings.LoadFromFile(FilePath());
        return settings;
    }
    // Files of the folder other than the settings file itself.
    QStringList OtherFiles() const
    {
        QStringList files = QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("settings.xml"));
        return files;
    }

    QTemporaryDir fDir;
};
