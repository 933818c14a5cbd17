#include "sim/instruments.h"

namespace kalvento::sim {

namespace {

const QByteArray Cr = QByteArrayLiteral("\r");
const QByteArray CrLf = QByteArrayLiteral("\r\n");

QList<InstrumentBehaviour> table()
{
    using Q = Quantity;
    using S = StartKind;
    return {
        {"orba-scan", S::ByKey, CrLf, true, true, Q::CoatingThickness},
        {"tembo-master", S::StartMark, CrLf, true, false, Q::CoatingThickness},
        {"fx-2400", S::StartMark, CrLf, true, false, Q::FieldStrength},
        {"luxa-cable", S::OnKes10, CrLf, false, false, Q::CoatingThickness},
        {"luxa-radio", S::ByKey, CrLf, false, false, Q::CoatingThickness},
        {"tembo-fn", S::ByKey, Cr, false, false, Q::CoatingThickness},
        {"fx-120", S::ByKey, Cr, false, false, Q::FieldStrength},
        {"tembo-st", S::OnT4, CrLf, false, false, Q::CoatingThickness},
        {"kvr-st2", S::OnT4, CrLf, false, false, Q::CoatingThickness},
        {"fxu-st", S::ByKey, CrLf, false, false, Q::FieldStrength},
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
