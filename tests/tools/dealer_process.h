#pragma once
// A headless dealer run as a process, driven line by line: commands in, event lines out.
#include "support/local_server.h"

#include <QProcess>
#include <QStringList>

#include <initializer_list>

class TDealerProcess {
public:
    TDealerProcess() = default;
    ~TDealerProcess();
    TDealerProcess(const TDealerProcess&) = delete;
    TDealerProcess& operator=(const TDealerProcess&) = delete;

    // Starts the dealer against the server and waits for its logon and firm list.
    bool LogOn(const TLocalServer& server, const QString& user, const QString& password,
               const QStringList& extraArgs = {});
    void Send(const QString& command);
    // The first line printed since the last mark that starts with `prefix` and holds every part;
    // empty when none came within the time limit.
    QString WaitFor(const QString& prefix, std::initializer_list<const char*> parts = {}, int limitMs = 10000);
    // Later waits look only at lines printed from now on.
    void Mark() { fMark = fLines.size(); }
    // Every line since the start that starts with `prefix`.
    QStringList Matching(const QString& prefix) const;
    const QStringList& Lines() const { return fLines; }
    // Says "quit" and waits for the process to end; false when it did not end in time.
    bool Quit();

private:
    void ReadOutput();

    QProcess fProcess;
    QByteArray fPartial;
    QStringList fLines;
    qsizetype fMark = 0;
};
