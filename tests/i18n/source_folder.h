#pragma once
// Language sources written as files into a temporary folder, and the process-wide translator
// put back to a known state around a test.

#include "i18n/translate.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TSourceFolder {
public:
    // `text` is written as UTF-8 with a byte-order mark; `Write` takes raw bytes.
    void Add(const QString& relativePath, const QString& text)
    {
        Write(relativePath, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    }
    void Write(const QString& relativePath, const QByteArray& bytes)
    {
        const QString path = fDir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString Path() const { return fDir.path(); }

private:
    QTemporaryDir fDir;
};

// Each test starts without a process-wide translator and in an English locale.
class TProcessTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        FreeTranslator();
    }
    void TearDown() override
    {
        FreeTranslator();
        TDalorTranslator::SetTranslatorClass(nullptr);
        TDalorResourceTranslator::ClearResources();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The process-wide translator reading files of `folder`, in `language`.
    TDalorFileTranslator& UseFolder(const TSourceFolder& folder, const QString& language)
    {
        TDalorTranslator::SetTranslatorClass<TDalorFileTranslator>();
        auto& translator = static_cast<TDalorFileTranslator&>(Translator());
        translator.SetFilePath(folder.Path());
        translator.SetLanguage(language);
        return translator;
    }
};
