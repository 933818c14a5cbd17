#pragma once
// ReceiveRecords: the line receiver every transfer shares. It polls Escape and the
// port, gathers the received characters, cuts a line off at the terminator and
// appends it to stat1, and advances the progress bar.

#include "core/uchtest.h"
#include "instruments/transfer_view.h"
#include "platform/comm_control.h"

#include <QByteArray>
#include <QString>

namespace kalvento {

// The status text once the first data have arrived.
inline const QString kPromptRunning = QStringLiteral("Daten-Transfer vom Gerät läuft!");

// How long a pass that read nothing sleeps at most: no limit. A serial byte, a key
// press, a signal or a window event ends the sleep; nothing else wakes the thread.
constexpr int kIdleWaitMs = -1;

// Appends a read chunk to the pending text and returns how many bytes went in.
// Bytes of 127 and more are line noise only where a line would begin: they are
// dropped while the pending text is empty. Inside a line every byte is kept as it
// came (units such as µm are 8-bit bytes).
qsizetype appendReceived(QByteArray &pending, const QByteArray &chunk);
// The same for one character.
qsizetype appendByte(QByteArray &pending, char byte);

// Takes characters from `ready` as passes of one character each would (the noise
// rule of appendByte() included), and stops right after the one that completes
// the terminator, which must not be empty.
struct TakenRun {
    qsizetype count = 0;    // characters taken from `ready`
    bool lineEnded = false; // it stopped right after a terminator
    // Then the whole line with its terminator: in `ready` when the pending text was
    // empty and the line lies whole in it (not copied, the pending text stays
    // empty), else in the pending text.
    QByteArrayView line;
};
TakenRun takeUntilLineEnd(QByteArrayView ready, QByteArray &pending, const QByteArray &lineEnd);

// What the first line of a reception may be.
enum class FirstLine {
    Entry,           // every line is an entry
    AfterStartMark,  // an empty first line is the start mark's own line end
};

// Runs until Escape, or until, right after a line, the port's last event is the
// end-of-file event or the pending text holds "End". Lines are cut with
// shared.LineEnd and shared.LineEndLen. On return WarnText1 is hidden and both
// port buffers are emptied; the port stays open.
void ReceiveRecords(CommControl &comm, TransferView &view, const Uchtest &shared,
                    FirstLine firstLine = FirstLine::Entry);

} // namespace kalvento
