#pragma once
// The program's data folders: the user's local one (error log, browser profile), the roaming one
// (settings, layouts) and the machine-wide one (private comments), each named after the program.

#include <QString>

enum TDataFolderKind { dfLocal = 0, dfRoaming = 1, dfCommon = 2 };

// The executable's file name without extension and without a leading "KOVI" (any case):
// ".../KoviDealing" gives "Dealing", "KOVITool.exe" gives "Tool".
QString ProgramDataName(const QString& executablePath);

// Full path of the running program file, also before the application object exists.
QString ProgramFilePath();

// Base folder, "KOVI", the program name (plus " (64-bit)" for the local folder), ending with "/".
// Empty for an unknown kind. The folder is not created.
QString GetDataFolder(int kind);

// Where the program keeps what all users of the machine share (private comments): the
// machine-wide folder when this user can write it or create it; otherwise the user's own local
// folder, which the error log names once (a default installation gives ordinary users no write
// access under /var/lib).
QString SharedDataFolder();
