#pragma once
// The transfers of all instruments, one entry point for the window's menu items
// and for the command-line tool.

#include "core/uchtest.h"
#include "instruments/transfer_view.h"
#include "platform/comm_control.h"

#include <QString>
#include <optional>

namespace kalvento {

enum class Instrument {
    OrbaScan,    // mnuOS
    TemboMaster, // mnuMaster
    Fx2400,      // mnuFX2400
    LuxaCable,   // mnuLuxaScan
    LuxaRadio,   // mnuLuxaScan_Radio
    TemboFN,     // mnuTemboFN
    Fx120,       // mnuFX120
    TemboST,     // mnuTemboST
    KvrST2,      // mnuKVR_ST2
    FxuST,       // mnuFXU
};

// The ids of the command-line tool and the simulator: "orba-scan", "tembo-master",
// "fx-2400", "luxa-cable", "luxa-radio", "tembo-fn", "fx-120", "tembo-st",
// "kvr-st2", "fxu-st".
std::optional<Instrument> instrumentFromId(const QString &id);
QString instrumentId(Instrument instrument);
QList<Instrument> allInstruments();

struct TransferContext {
    CommControl &comm;
    TransferView &view;
    Uchtest &shared;
    QString programFolder;
};

enum class TransferResult {
    Completed,        // reception ended normally (Escape, "End", end of file), also with no line
    StartMarkTimeout, // a block printout whose start mark never came
    SerialFailed,     // a serial error was shown; port closed, menus free, lines kept
    FileFailed,       // a block file could not be written (message shown)
};

// Runs the transfer of one menu item from its first step to its last.
// ProgramEnding passes through untouched.
TransferResult runTransfer(Instrument instrument, TransferContext &context);

} // namespace kalvento
