// The server files over the wire: the list with its sequence numbers, the files' bytes, refusals,
// and the sample files as the client fetches them at logon.

#include "dealer_client.h"
#include "files_folder.h"
#include "test_client.h"

#include "protocol/ansi.h"
#include "protocol/data_bodies.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

const QString kFX = QStringLiteral("FX");

// The server is built in SetUp after the two files exist, hence the pointer. Files gives it the
// folder and three strings that reappear in every list record, and IVANOV is logged on raw.
class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fFolder.Write(QStringLiteral("Files/CONFIG"), ansi::FromUnicode(QStringLiteral("ServerName=Сервер\r\n")), FileTime(0));
        fFolder.Write(QStringLiteral("Files/FOND/SECS"), "SECURITYID;NAME\r\n", FileTime(1));
        TServerConfig config = TestConfig();
        config.Files = {fFolder.Root(), QStringLiteral("MM"), QStringLiteral("KOVI"), QStringLiteral("Администратор")};
        fServer = std::make_unique<TLocalServer>(config);
        ASSERT_TRUE(fServer->Start()) << fServer->ErrorText().toStdString();
        const auto reply = fClient.LogOn(fServer->TcpPort(), kFX, QStringLiteral("IVANOV"), QStringLiteral("Пароль-1"));
        ASSERT_NE(reply, nullptr);
        ASSERT_EQ(reply->Header.Flags, cfOk) << reply->ToString().toStdString();
    }

    // The records of a file list asked for with `since`; `seqNum` gets the reply's number.
    std::vector<TCMFileTable> List(int32_t since, int32_t* seqNum)
    {
        // Ref 34, with the sequence number the dealer holds in Address. The reply's Address is the
        // new number, written out even when the reply fails its checks.
        fClient.Send(cmFileList, TCMFileListRequest{}.Encode(), 34, since);
        const auto reply = fClient.Read();
        if (!reply) {
            ADD_FAILURE() << "no reply";
            return {};
        }
        EXPECT_EQ(reply->Header.Flags, cfOk) << reply->ToString().toStdString();
        EXPECT_EQ(reply->Header.Ref, 34);
        EXPECT_NO_THROW(ValidateFrame(*reply));
        *seqNum = reply->Header.Address;
        return TCMListReader(reply->Content.constData(), int(reply->Content.size()), loNative).Records<TCMFileTable>();
    }

    std::unique_ptr<TKoviChatFrame> Get(int32_t no)
    {
        // The file number travels in Address, and Ref 35 identifies the reply.
        fClient.Send(cmGetFile, {}, 35, no);
        return fClient.Read();
    }

    TFilesFolder fFolder;
    std::unique_ptr<TLocalServer> fServer;
    TTestClient fClient;
};

} // namespace

// At 0 both files come with number 2. Asking with 2 gives no records and the same number.
// Rewriting SECS with a new time raises it to 3 and lists SECS alone, still as file 2.
TEST_F(FileCommandsTest, ListGivesEveryFileAtZeroThenOnlyWhatChanged)
{
    int32_t seqNum = -1;
    const std::vector<TCMFileTable> all = List(0, &seqNum);
    EXPECT_EQ(seqNum, 2);
    const std::vector<TCMFileTable> expected = {
        {1, FileTime(0), QStringLiteral("MM"), QStringLiteral("KOVI"), QStringLiteral("Администратор"), QStringLiteral("CONFIG"), QStringLiteral("Files")},
        {2, FileTime(1), QStringLiteral("MM"), QStringLiteral("KOVI"), QStringLiteral("Администратор"), QStringLiteral("SECS"), QStringLiteral("Files/FOND")},
    };
    EXPECT_EQ(all, expected);
    EXPECT_TRUE(List(2, &seqNum).empty());
    EXPECT_EQ(seqNum, 2);

    fFolder.Write(QStringLiteral("Files/FOND/SECS"), "SECURITYID;NAME\r\nSBER;Сбербанк\r\n", FileTime(30));
    const std::vector<TCMFileTable> changed = List(2, &seqNum);
    EXPECT_EQ(seqNum, 3);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].No, 2);
    EXPECT_EQ(changed[0].MsgTime, FileTime(30));
}

TEST_F(FileCommandsTest, FilesTravelByteForByte)
{
    QByteArray text; // compressible, well above the 500000 bytes of a message before compression
    for (int i = 0; text.size() < 900000; ++i)
        text += ansi::FromUnicode(QStringLiteral("SU%1RMFS;ОФЗ-ПД %1;3;98.5;1.2\r\n").arg(26000 + i % 500));
    const QByteArray small = ansi::FromUnicode(QStringLiteral("ServerName=Сервер\r\n"));
    fFolder.Write(QStringLiteral("Files/FOND/SECS"), text.left(5000));
    // big is added after the server started and becomes file 3, while SECS keeps number 2 though
    // its content changed.
    fFolder.Write(QStringLiteral("big"), text);
    int32_t seqNum = 0;
    ASSERT_EQ(List(0, &seqNum).size(), 3u);

    struct TCase {
        int32_t no;
        QByteArray content;
        bool compressed;
    };
    // The 5000-byte slice is compressed as well, while the short CONFIG file goes uncompressed.
    const TCase cases[] = {{1, small, false}, {2, text.left(5000), true}, {3, text, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.no);
        const auto reply = Get(c.no);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->Header.Flags, cfOk) << reply->ToString().toStdString();
        EXPECT_EQ(reply->Header.Address, c.no);
        EXPECT_EQ(reply->Header.Ref, 35);
        // Compared with == so a failure prints only the size, not up to 900000 bytes.
        EXPECT_TRUE(reply->Content == c.content) << reply->Content.size() << " bytes";
        // A wire length below the uncompressed length shows the message was compressed.
        EXPECT_EQ(fClient.LastWireHeader().MsgLen < fClient.LastWireHeader().UncLen, c.compressed);
    }
}

TEST_F(FileCommandsTest, RefusalsSayWhy)
{
    QByteArray noise(600000, '\0'); // does not compress below the message limit
    // A fixed seed keeps the noise the same each run; fillRange writes it as 150000 32-bit words.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    fFolder.Write(QStringLiteral("noise"), noise);
    int32_t seqNum = 0;
    ASSERT_EQ(List(0, &seqNum).size(), 3u);
    // CONFIG is deleted after the list gave it number 1, so the number is still known but the file
    // is gone.
    ASSERT_TRUE(QFile::remove(fFolder.Path(QStringLiteral("Files/CONFIG"))));

    struct TCase {
        int32_t no;
        const char* text;
    };
    // A number never given, a negative one, a file gone from disk and one too large each fail with
    // a text naming why. Only the start of the size message is checked.
    const TCase cases[] = {
        {99, "Unknown file #99"},
        {-1, "Unknown file #-1"},
        {1, "File #1 (Files/CONFIG) is no longer on the server"},
        {3, "File #3 (noise) is too large to send: 600000 bytes, "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.no);
        const auto reply = Get(c.no);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->MsgType(), cmGetFile);
        EXPECT_EQ(reply->Header.Flags, cfBad);
        EXPECT_EQ(reply->Header.Ref, 35);
        EXPECT_TRUE(reply->ToString().startsWith(QString::fromUtf8(c.text))) << reply->ToString().toStdString();
    }
}

TEST(SampleFiles, TheClientGetsConfigurationAndSecurities)
{
    // The sample configuration with its files, the DEAL market and user PETROV.
    TLocalServer server; // the sample configuration and its files
    ASSERT_TRUE(server.Start()) << server.ErrorText().toStdString();
    TDealerClient dealer;
    ASSERT_TRUE(dealer.LogOn(server, QStringLiteral("DEAL"), QStringLiteral("PETROV"), QStringLiteral("petrov1")))
        << dealer.LastReason.toStdString();

    // As the dealing core fetches them: by name, then decoded from Windows-1251 into lines.
    auto fetch = [&](const QString& name) {
        QStringList lines;
        bool done = false;
        // done is set whether the callback brings the file or an error, so a failed fetch ends the
        // pump and returns an empty list.
        dealer.Client.GetFile(name, -1, [&](TKoviChatFile* file, const EKoviChatClientError* error) {
            done = true;
            if (error)
                ADD_FAILURE() << name.toStdString() << ": " << error->Message().toStdString();
            else
                lines = ansi::ToUnicode(file->Content()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        });
        EXPECT_TRUE(TDealerClient::PumpUntil([&] { return done; }));
        return lines;
    };

    const QStringList config = fetch(QStringLiteral("Files/CONFIG"));
    EXPECT_TRUE(config.contains(QStringLiteral("ChatServer=http://127.0.0.1:17080/chat"))) << config.join(u'\n').toStdString();
    EXPECT_TRUE(config.contains(QStringLiteral("AuthServer=http://127.0.0.1:17081/auth/realms/dealing")));
    EXPECT_TRUE(config.contains(QStringLiteral("ServerName=Локальный дилинговый сервер KOVI")));

    const QStringList secs = fetch(QStringLiteral("Files/FOND/SECS"));
    // The header plus at least 20 lines, and every line, header included, must have six fields.
    ASSERT_GE(secs.size(), 21);
    EXPECT_EQ(secs[0], QStringLiteral("SECURITYID;NAME;SHORTNAME;SECTYPE;PREVWAPRICE;ACCINT"));
    for (const QString& line : secs)
        EXPECT_EQ(line.split(u';').size(), 6) << line.toStdString();
    EXPECT_TRUE(secs.contains(QStringLiteral("SBER;Сбербанк России ПАО ао;Сбербанк;1;312.45;0")));
    dealer.LogOff();
}
