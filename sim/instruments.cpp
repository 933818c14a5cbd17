#include "sim/instruments.h"

namespace kalvento::sim {

namespace {

const QByteArray Cr = QByteArrayLiteral("\r");
const QByteArray CrLf = QByteArrayLiteral("\r\n");
// The gauges print their units in Latin-1: the micro sign is the byte 0xB5.
const QByteArray Micrometre = QByteArrayLiteral("\xB5m");

QList<InstrumentBehaviour> table()
{
    using Q = Quantity;
    using S = StartKind;
    return {
        {"orba-scan", S::ByKey, CrLf, true, true, Q::CoatingThickness, Micrometre},
        {"tembo-master", S::StartMark, CrLf, true, false, Q::CoatingThickness, Micrometre},
        {"fx-2400", S::StartMark, CrLf, true, false, Q::FieldStrength, "mT"},
        {"luxa-cable", S::OnKes10, CrLf, false, false, Q::CoatingThickness, Micrometre},
        {"luxa-radio", S::ByKey, CrLf, false, false, Q::CoatingThickness, Micrometre},
        {"tembo-fn", S::ByKey, Cr, false, false, Q::CoatingThickness, Micrometre},
        {"fx-120", S::ByKey, Cr, false, false, Q::FieldStrength, "kA/m"},
        {"tembo-st", S::OnT4, CrLf, false, false, Q::CoatingThickness, Micrometre},
        {"kvr-st2", S::OnT4, CrLf, false, false, Q::CoatingThickness, Micrometre},
        {"fxu-st", S::ByKey, CrLf, false, false, Q::FieldStrength, "kA/m"},
    };
}

} // namespace

QStringList instrumentIds()
{
    QStringList ids;
    for (const InstrumentBehaviour &b : table())
        ids << b.id;
    return ids;
}

std::optional<InstrumentBehaviour> behaviourFor(const QString &id)
{
    for (const InstrumentBehaviour &b : table()) {
        if (b.id == id)
            return b;
    }
    return std::nullopt;
}

} // namespace kalvento::sim
