#pragma once
// What several windows share, created before the main window and living as long as the program:
// the named pictures, the table of securities, the file dialog for sound files, the logon timer,
// and the check for a newer published version that runs when the main window is first shown and
// then starts the logon. One per process, reached through TChatDataModule::Instance().

#include "ui/image_collection.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QFileDialog;
class QTimer;
class QUrl;
class QWidget;
class TKoviChatManager;
class TSecsTableModel;
class TUpdateCheck;

class TChatDataModule : public QObject {
    Q_OBJECT

public:
    // Opens an address or document with the system's default handler; answers success.
    using TUrlOpener = std::function<bool(const QUrl& url)>;

    explicit TChatDataModule(QObject* parent = nullptr);
    ~TChatDataModule() override;

    // The process-wide data module; null before it is made and after it is gone.
    static TChatDataModule* Instance();

    TSecsTableModel* SecsDataSet() const { return fSecsDataSet; }
    // The securities file as the server sends it; the table is emptied first. Returns the count.
    int LoadSecurities(const QByteArray& fileContent);
    const TImageCollection& ImageCollection() const { return fImageCollection; }

    // The open-file dialog for sound files ("wav", must exist), made on first use.
    QFileDialog* WavOpenDialog();
    // Runs it (through the file-dialog runner of the kit); the chosen file, or empty.
    QString SelectSoundFile(QWidget* parent);

    // Disabled at start, 3000 ms; when it fires it stops and the logon starts.
    QTimer* LogonTimer() const { return fLogonTimer; }

    // ---- the published version and the logon (after the main window's first start-up)
    // Keeps the manager, starts the logon timer and the version request.
    void MainFormOnShowing(TKoviChatManager* Manager);
    // Shows the message with its download address as a link; true when the address was opened.
    bool SuggestUpgrade(const QString& Msg);
    // Opens an address or document; on failure with ReportErrors an error box says so.
    bool ExecuteCommand(const QString& Command, bool ReportErrors);

    // Where the version document is fetched ("https://host"; empty: no check) and the maker's
    // site that relative download addresses are taken from. Read from the user store at creation.
    const QString& UpdateServer() const { return fUpdateServer; }
    void SetUpdateServer(const QString& value) { fUpdateServer = value; }
    const QString& MakerSite() const { return fMakerSite; }
    void SetMakerSite(const QString& value) { fMakerSite = value; }
    // How long the version request may take (30 s); a later answer is no answer.
    void SetUpdateTimeoutMs(int value) { fUpdateTimeoutMs = value; }
    // Tests record instead of opening; null restores the system's handler.
    void SetUrlOpener(TUrlOpener opener);
    // The program's version in four parts ("1.2.3.4"); the application's version by default.
    void SetOwnVersion(const QString& value) { fOwnVersion = value; }
    QString OwnVersion() const;

    // The dealer opened the download page: the main window should close. Set by the main window,
    // which lets an open logon dialog end first.
    std::function<void()> OnUpgradeChosen;
    // True once the logon was started by the timer or after the version check.
    bool LogonStarted() const { return fLogonStarted; }

private:
    void VersionChecked(bool ok, const QString& version, const QString& address);
    void StartLogon();

    QPointer<TKoviChatManager> fManager;
    TSecsTableModel* fSecsDataSet;
    TImageCollection fImageCollection;
    std::unique_ptr<QFileDialog> fWavOpenDialog;
    QTimer* fLogonTimer;
    TUpdateCheck* fUpdateCheck = nullptr;
    TUrlOpener fUrlOpener;
    QString fUpdateServer;
    QString fMakerSite;
    QString fOwnVersion;
    int fUpdateTimeoutMs;
    bool fLogonStarted = false;
};
