// Every file the dealer keeps, written when the disk takes no more: the writer raises its own
// error and the file as it was stays.
#include "../diag/temp_home.h"
#include "support/resource_limits.h"
#include "talk_fixture.h"

#include "core/csv_file.h"
#include "diag/data_folders.h"
#include "settings/settings.h"
#include "settings/settings_error.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FullDisk : public TTempHome {
protected:
    TTalkFixture f;

    // Writes once without a limit, then again under a limit the second content exceeds.
    template <class Error>
    void ExpectKept(const QString& path, const std::function<void(const QString& text)>& write)
    {
        write(QStringLiteral("first"));
        const QByteArray before = ReadAll(path);
        ASSERT_NE(before, "<missing>");
        const QString longer(512, u'x');
        bool raised = false;
        {
            const TFileSizeLimit limit(before.size());
            try {
                write(longer);
            } catch (const Error&) {
                raised = true;
            }
        }
        EXPECT_TRUE(raised) << path.toStdString();
        EXPECT_EQ(ReadAll(path), before) << path.toStdString();
        // No temporary file ("<name>.XXXXXX") is left beside it.
        const QString name = QFileInfo(path).fileName();
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({name + QStringLiteral(".*")}, QDir::Files),
                  QStringList())
            << path.toStdString();
    }
};

TEST_F(FullDisk, ExportsSettingsAndCommentsKeepTheOldFile)
{
    const QString csv = Path(QStringLiteral("export.csv"));
    ExpectKept<EKoviChatManagerError>(csv, [&](const QString& text) { WriteCsvFile(csv, {text}); });

    const QString settingsFile = Path(QStringLiteral("settings.xml"));
    ExpectKept<EKoviChatSettingsError>(settingsFile, [&](const QString& text) {
        TKoviChatSettings settings;
        settings.GlobalOptions().SetLocalComment(text);
        settings.SaveToFile(settingsFile);
    });

    auto talk = f.Talk();
    talk->SetThisParty(f.Manager.FindOrAddFirm("F1", "BANK A", QString()), "ivan", "Ivan", QString());
    talk->SetTalkID(123);
    ExpectKept<EKoviChatManagerError>(talk->CommentsFileName(), [&](const QString& text) {
        talk->Ticket()->SetItemValue(tiPrivateCom, text);
        talk->SavePrivateComm();
    });
    EXPECT_EQ(talk->Ticket()->ItemValue(tiPrivateCom), QString(512, u'x')); // the dealer's text stays
}

} // namespace
