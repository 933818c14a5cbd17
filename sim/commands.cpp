#include "sim/commands.h"

#include "sim/instruments.h"

namespace kalvento::sim {

namespace {

struct Known {
    Command command;
    const QByteArray &bytes;
};

const Known kKnown[] = {
    {Command::T4, bytes::T4},
    {Command::Kes10, bytes::Kes10},
    {Command::Kesa1, bytes::Kesa1},
};

} // namespace

QList<Command> CommandScanner::feed(const QByteArray &data)
{
    for (char c : data) {
        if (c == bytes::Xoff)
            m_stopped = true;
        else if (c == bytes::Xon)
            m_stopped = false;
    }
    m_pending += data;

    QList<Command> found;
    for (;;) {
        qsizetype first = -1;
        const Known *match = nullptr;
        for (const Known &known : kKnown) {
            const qsizetype at = m_pending.indexOf(known.bytes);
            if (at >= 0 && (first < 0 || at < first)) {
                first = at;
                match = &known;
            }
        }
        if (!match)
            break;
        found << match->command;
        m_pending.remove(0, first + match->bytes.size());
    }
    // Keep only what may still grow into a command.
    constexpr qsizetype keep = 7;
    if (m_pending.size() > keep)
        m_pending = m_pending.right(keep);
    return found;
}

void CommandScanner::reset()
{
    m_pending.clear();
    m_stopped = false;
}

QByteArray commandText(Command command)
{
    switch (command) {
    case Command::T4: return "T4";
    case Command::Kes10: return "$kes10";
    case Command::Kesa1: return "$kesa1";
    }
    return {};
}

} // namespace kalvento::sim
