#pragma once
// The program's shared variables. One instance lives as long as the main window
// (or the command-line tool) and is handed to whatever needs it.

#include <QByteArray>
#include <QList>
#include <QString>

namespace kalvento {

struct Uchtest {
    // COM port number as text, in whichever form its last writer left it (' 3', '3', '12').
    QString ComPortNr;

    // Line terminator of the receiver and the number of characters cut from a line.
    QByteArray LineEnd;
    int LineEndLen = 0;

    // Scratch text of save, print and block split; each empties it first.
    QByteArray DataText;

    // Block printouts: 0 start-mark mode, 255 instrument-started mode.
    quint8 DeviceModeFlag = 0;
    QList<QByteArray> Blocks; // Blocks[0] is block 1
    int BlockIndex = 0;
    int BlockCount = 0;

    // Device commands, built at start-up: "$kes10" and "$kesa1", each followed by LF then CR.
    QByteArray CmdKes10;
    QByteArray CmdKesa1;

    static QByteArray deviceCommand(const char *name) { return QByteArray(name) + '\n' + '\r'; }
};

} // namespace kalvento
