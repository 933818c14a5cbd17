#include "instruments/transfer.h"

#include "instruments/menu_transfers.h"

namespace kalvento {

namespace {
struct IdEntry {
    Instrument instrument;
    const char *id;
};
constexpr IdEntry kIds[] = {
    {Instrument::OrbaScan, "orba-scan"}, {Instrument::TemboMaster, "tembo-master"},
    {Instrument::Fx2400, "fx-2400"},     {Instrument::LuxaCable, "luxa-cable"},
    {Instrument::LuxaRadio, "luxa-radio"}, {Instrument::TemboFN, "tembo-fn"},
    {Instrument::Fx120, "fx-120"},       {Instrument::TemboST, "tembo-st"},
    {Instrument::KvrST2, "kvr-st2"},     {Instrument::FxuST, "fxu-st"},
};
} // namespace

std::optional<Instrument> instrumentFromId(const QString &id)
{
    for (const auto &e : kIds)
        if (id == QLatin1String(e.id))
            return e.instrument;
    return std::nullopt;
}

QString instrumentId(Instrument instrument)
{
    for (const auto &e : kIds)
        if (e.instrument == instrument)
            return QLatin1String(e.id);
    return {};
}

QList<Instrument> allInstruments()
{
    QList<Instrument> out;
    for (const auto &e : kIds)
        out << e.instrument;
    return out;
}

TransferResult runTransfer(Instrument instrument, TransferContext &context)
{
    switch (instrument) {
    case Instrument::OrbaScan: return mnuOS(context);
    case Instrument::TemboMaster: return mnuMaster(context);
    case Instrument::Fx2400: return mnuFX2400(context);
    case Instrument::LuxaCable: return mnuLuxaScan(context);
    case Instrument::LuxaRadio: return mnuLuxaScan_Radio(context);
    case Instrument::TemboFN: return mnuTemboFN(context);
    case Instrument::Fx120: return mnuFX120(context);
    case Instrument::TemboST: return mnuTemboST(context);
    case Instrument::KvrST2: return mnuKVR_ST2(context);
    case Instrument::FxuST: return mnuFXU(context);
    }
    return TransferResult::Completed;
}

} // namespace kalvento
