#include "instruments/receiver.h"

#include <algorithm>
#include <cstring>

namespace kalvento {

qsizetype appendByte(QByteArray &pending, char byte)
{
    if (pending.isEmpty() && static_cast<unsigned char>(byte) >= 127)
        return 0;
    pending.append(byte);
    return 1;
}

qsizetype appendReceived(QByteArray &pending, const QByteArray &chunk)
{
    // one byte a pass is the rule: appended as a character, without a copy's overhead
    if (chunk.size() == 1)
        return appendByte(pending, chunk.front());
    qsizetype from = 0;
    if (pending.isEmpty()) {
        while (from < chunk.size() && static_cast<unsigned char>(chunk.at(from)) >= 127)
            ++from;
    }
    pending.append(chunk.constData() + from, chunk.size() - from);
    return chunk.size() - from;
}

namespace {

// Whether the terminator stands in the last `added` bytes of the pending text (or
// reaches into them). One byte a pass is the rule, and then only the text's end
// can hold a new terminator: a comparison of its last bytes, no search.
inline bool endsLine(const QByteArray &pending, qsizetype added, const QByteArray &lineEnd)
{
    const qsizetype size = pending.size();
    const qsizetype endSize = lineEnd.size();
    if (added == 1 && endSize > 0) {
        const char *text = pending.constData();
        return size >= endSize && text[size - 1] == lineEnd.constData()[endSize - 1]
               && std::memcmp(text + size - endSize, lineEnd.constData(), size_t(endSize)) == 0;
    }
    const qsizetype from = added > 0 ? std::max<qsizetype>(0, size - added - endSize + 1) : size;
    return pending.indexOf(lineEnd, from) >= 0;
}

} // namespace

void ReceiveRecords(CommControl &comm, TransferView &view, const Uchtest &shared, FirstLine firstLine)
{
    view.setProgressVisible(true);
    QByteArray pending;
    bool firstData = true;
    bool markLineEndPossible = firstLine == FirstLine::AfterStartMark;

    for (;;) {
        if (view.escapePressed())
            break;
        view.serviceEvents();

        if (!comm.byteWaiting() && comm.commEvent() != comm_event::Receive) {
            view.waitForActivity(kIdleWaitMs);
            continue;
        }
        if (firstData) {
            view.setPrompt(kPromptRunning);
            view.setEscapeHintVisible(true);
            firstData = false;
        }

        // A character the control holds ready is taken without an array of its own.
        bool nothingRead = false;
        qsizetype added = 0;
        if (comm.byteWaiting()) {
            added = appendByte(pending, comm.takeByte());
        } else {
            const QByteArray chunk = comm.input();
            nothingRead = chunk.isEmpty();
            added = appendReceived(pending, chunk);
        }
        // Everything before the new bytes was searched in earlier passes; looking at
        // the tail only keeps a line without terminator from costing more per byte.
        if (!endsLine(pending, added, shared.LineEnd)) {
            if (nothingRead)
                view.waitForActivity(kIdleWaitMs);
            continue;
        }

        // the whole pending text counts, not the place where the terminator stood
        const qsizetype keep = pending.size() - shared.LineEndLen;
        const bool markLineEnd = markLineEndPossible && keep <= 0;
        markLineEndPossible = false;
        if (markLineEnd) { // "$s$" CR LF: the line end closes the mark, not a line
            pending.clear();
            continue;
        }
        view.appendLine(keep > 0 ? pending.left(keep) : QByteArray());
        view.setProgressValue(view.progressValue() + 1);

        if (comm.commEvent() == comm_event::Eof || pending.contains("End"))
            break;
        // The bar starts again from 0; the port's unread characters are kept, they
        // are readings still to come.
        if (view.progressValue() > view.progressMaximum() - 1)
            view.setProgressValue(0);
        pending.truncate(0); // keeps its storage for the next line
    }

    view.setEscapeHintVisible(false);
    comm.setInBufferCount(0);
    comm.setOutBufferCount(0);
}

} // namespace kalvento
