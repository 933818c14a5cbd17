#include "instruments/receiver.h"

#include <algorithm>
#include <cstring>

namespace kalvento {

namespace {

// Bytes of 127 and more where a line would begin are line noise: the first byte
// from `from` on that is not, or `end`.
const char *skipLineNoise(const char *from, const char *end)
{
    while (from != end && static_cast<unsigned char>(*from) >= 127)
        ++from;
    return from;
}

bool endsWith(const char *text, qsizetype size, const QByteArray &lineEnd)
{
    return size >= lineEnd.size()
           && std::memcmp(text + size - lineEnd.size(), lineEnd.constData(), size_t(lineEnd.size())) == 0;
}

} // namespace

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
    const char *const end = chunk.constData() + chunk.size();
    const char *const from = pending.isEmpty() ? skipLineNoise(chunk.constData(), end) : chunk.constData();
    pending.append(from, end - from);
    return end - from;
}

TakenRun takeUntilLineEnd(QByteArrayView ready, QByteArray &pending, const QByteArray &lineEnd)
{
    const char *const begin = ready.data();
    const char *const end = begin + ready.size();
    // A terminator can only be completed by its last character.
    const char last = lineEnd.back();
    if (pending.isEmpty()) {
        // The line may lie whole in `ready`: it is not copied then. Without a
        // terminator in it, the rest is the pending text, which then holds none either.
        const char *const lineStart = skipLineNoise(begin, end);
        for (const char *at = lineStart; at != end; ++at) {
            at = static_cast<const char *>(std::memchr(at, last, size_t(end - at)));
            if (!at)
                break;
            if (endsWith(lineStart, at + 1 - lineStart, lineEnd))
                return {at + 1 - begin, true, QByteArrayView(lineStart, at + 1 - lineStart)};
        }
        pending.append(lineStart, end - lineStart);
        return {ready.size(), false, {}};
    }
    // The text between two candidates goes in at once; a terminator may begin in
    // the pending text.
    for (const char *from = begin; from != end;) {
        const auto *hit = static_cast<const char *>(std::memchr(from, last, size_t(end - from)));
        const char *stop = hit ? hit + 1 : end;
        pending.append(from, stop - from);
        from = stop;
        if (hit && endsWith(pending.constData(), pending.size(), lineEnd))
            return {from - begin, true, QByteArrayView(pending)};
    }
    return {ready.size(), false, {}};
}

namespace {

// Characters taken from the control's ready range between two looks at Escape and
// the window's events: a line's worth as a rule, never more than this.
constexpr qsizetype kRunBytes = 4096;

// Whether the terminator stands in the last `added` bytes of the pending text (or
// reaches into them). One byte a pass is the rule, and then only the text's end
// can hold a new terminator: a comparison of its last bytes, no search.
inline bool endsLine(const QByteArray &pending, qsizetype added, const QByteArray &lineEnd)
{
    const qsizetype size = pending.size();
    const qsizetype endSize = lineEnd.size();
    if (added == 1 && endSize > 0)
        return endsWith(pending.constData(), size, lineEnd);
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

        // Characters the control holds ready are taken one after the other up to a
        // line's end, without an array of their own and without a look at Escape and
        // the events for each of them.
        bool nothingRead = false;
        bool lineEnded = false;
        QByteArrayView line; // the pending text with its terminator once a line has ended
        if (comm.byteWaiting() && !shared.LineEnd.isEmpty()) {
            const QByteArrayView ready = comm.readyBytes();
            const TakenRun run = takeUntilLineEnd(ready.first(std::min(ready.size(), kRunBytes)), pending, shared.LineEnd);
            comm.skipReady(run.count);
            lineEnded = run.lineEnded;
            line = run.line;
        } else {
            const QByteArray chunk = comm.input();
            nothingRead = chunk.isEmpty();
            // Everything before the new bytes was searched in earlier passes; looking
            // at the tail only keeps a line without terminator from costing more per byte.
            lineEnded = endsLine(pending, appendReceived(pending, chunk), shared.LineEnd);
            line = pending;
        }
        if (!lineEnded) {
            if (nothingRead)
                view.waitForActivity(kIdleWaitMs);
            continue;
        }

        // the whole pending text counts, not the place where the terminator stood
        const qsizetype keep = std::clamp<qsizetype>(line.size() - shared.LineEndLen, 0, line.size());
        const bool markLineEnd = markLineEndPossible && keep == 0;
        markLineEndPossible = false;
        if (markLineEnd) { // "$s$" CR LF: the line end closes the mark, not a line
            pending.clear();
            continue;
        }
        // The line may lie in the control's buffer: it is used up before the view
        // or the control is asked anything else.
        const bool endSeen = line.contains("End");
        view.appendLine(line.first(keep));
        view.setProgressValue(view.progressValue() + 1);

        if (comm.commEvent() == comm_event::Eof || endSeen)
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
