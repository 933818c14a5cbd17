#pragma once
// What each simulated instrument waits for and how it sends its lines.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kalvento::sim {

enum class StartKind {
    ByKey,     // the operator starts the transmission on the instrument
    StartMark, // as ByKey, but the printout begins with the start mark "$s$"
    OnT4,      // sends once the program sent "T4"
    OnKes10,   // answers the request "$kes10" LF CR, then sends
};

enum class Quantity { CoatingThickness, FieldStrength };

struct InstrumentBehaviour {
    QString id;
    StartKind start = StartKind::ByKey;
    QByteArray lineEnd;          // "\r" or "\r\n"
    bool blockPrintout = false;  // blocks closed by a line of 20 underscores
    bool xonXoff = false;        // stops on XOFF (19) and goes on at XON (17)
    Quantity quantity = Quantity::CoatingThickness;
    QByteArray unit;             // of the readings, in the instrument's 8-bit code
};

// The ids of the command-line tool: orba-scan, tembo-master, fx-2400, luxa-cable,
// luxa-radio, tembo-fn, fx-120, tembo-st, kvr-st2, fxu-st.
QStringList instrumentIds();
std::optional<InstrumentBehaviour> behaviourFor(const QString &id);

namespace bytes {
inline const QByteArray StartMark = QByteArrayLiteral("$s$");
inline const QByteArray T4 = QByteArrayLiteral("T4");
inline const QByteArray Kes10 = QByteArrayLiteral("$kes10\n\r");
inline const QByteArray Kesa1 = QByteArrayLiteral("$kesa1\n\r");
inline const QByteArray Separator = QByteArray(20, '_');
// What the cable LUXA-SCAN sends to say it heard the request: ACK.
inline const QByteArray Answer = QByteArray(1, '\x06');
constexpr char Xon = 17;
constexpr char Xoff = 19;
} // namespace bytes

} // namespace kalvento::sim
