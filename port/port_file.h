#pragma once
// "Port.txt": one line, the port number with one leading
// blank, then CR LF. The main window reads its first line as a number; the port
// dialog takes its last non-empty line as it stands.

#include <QByteArray>
#include <QString>
#include <optional>

namespace kalvento {

// "Port.txt" in folder.
QString portFilePath(const QString &folder);

// The port file that counts: the first "Port.txt" present in settingsFolders()
// (the user's own before the program folder's for an installed program); the
// first of them when none is present.
QString portFileToRead(const QString &programFolder);

// Where the port choice is saved: "Port.txt" in settingsFolderToWrite().
QString portFileToWrite(const QString &programFolder);

// The first line of the file's bytes (ended by CR LF, CR, LF or the end of the
// file); nothing when the file holds no line at all (empty file).
std::optional<QByteArray> firstLine(const QByteArray &fileBytes);

// The number of the first line in plain writing ('3' for ' 3', '3' or '3 COM',
// '3.7' for '3.7'); nothing when the file holds no line.
std::optional<QString> portNumberFromFile(const QByteArray &fileBytes);

// The last non-empty line, unchanged (a line of blanks counts as not empty);
// nothing when every line is empty.
std::optional<QByteArray> lastNonEmptyLine(const QByteArray &fileBytes);

// The bytes the program writes: the number read from ComPortNr in padded writing, CR LF.
QByteArray portFileBytes(const QString &comPortNr);

} // namespace kalvento
