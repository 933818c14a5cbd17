#pragma once
// Where the program finds and keeps its files.
//
// The program folder holds the programs and "HTML_Help/". In the portable layout
// (build/bin, a copied folder) the user may create files there, and "Port.txt",
// the port links "ports/COMn" and "mes/" live there too. An installed program's
// folder belongs to root: then the user's data folder (~/.local/share/kalvento)
// keeps the user's "Port.txt" and links, and the documents go to a folder
// "KALVENTO" in the user's documents folder.

#include <QString>
#include <QStringList>

namespace kalvento {

QString programFolder();

// Whether this user may create files in folder (write and search rights).
bool userMayCreateFiles(const QString &folder);

// The user's own data folder: QStandardPaths' application data folder for
// "kalvento", the same for the window and the command-line tool.
QString userDataFolder();

// The folders whose "Port.txt" and "ports/" count, the first one found winning:
// the program folder alone when the user may create files there; otherwise the
// user's data folder, then the program folder (where an administrator may put
// defaults).
QStringList settingsFolders(const QString &programFolder);

// Where "Port.txt" and the port links are written: the first of settingsFolders().
QString settingsFolderToWrite(const QString &programFolder);

// The folder the open and save dialogs start in: the program folder's "mes" when
// the user may create files in the program folder or "mes" exists; otherwise the
// folder "KALVENTO" in the user's documents folder, created here when missing.
QString documentsFolder(const QString &programFolder);

} // namespace kalvento
