#pragma once
// The operator's commands, one per line on the server's standard input:
//   accmode N|A|S               set the access mode and tell every logged-on dealer
//   adminmsg TEXT               a system message to every logged-on dealer
//   adminmsg-firm FIRMID TEXT   a system message to the logged-on dealers of one firm
//   status                      one line per logged-on session
//   help, quit
// Every command ends its answer with one line "ok ..." or "error ...".

#include <QStringList>

class TDealingServer;

struct TConsoleAnswer {
    QStringList Lines; // empty for a blank line
    bool Quit = false;
};

// Runs on the server's thread.
TConsoleAnswer RunConsoleCommand(TDealingServer& server, const QString& line);
