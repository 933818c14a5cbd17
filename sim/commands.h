#pragma once
// Picks the program's commands out of the bytes it sends, whatever pieces they
// arrive in: "T4", "$kes10" LF CR, "$kesa1" LF CR, and XON/XOFF.

#include <QByteArray>
#include <QList>

namespace kalvento::sim {

enum class Command { T4, Kes10, Kesa1 };

class CommandScanner {
public:
    // The commands completed by these bytes, in the order they were sent.
    QList<Command> feed(const QByteArray &data);
    // True after an XOFF until the next XON.
    bool stopped() const { return m_stopped; }
    void reset();

private:
    QByteArray m_pending;
    bool m_stopped = false;
};

QByteArray commandText(Command command);

} // namespace kalvento::sim
