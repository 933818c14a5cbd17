#pragma once
// One procedure per menu item of "&Daten Transfer"; runTransfer picks among them.

#include "instruments/transfer.h"

namespace kalvento {

TransferResult mnuOS(TransferContext &context);
TransferResult mnuMaster(TransferContext &context);
TransferResult mnuFX2400(TransferContext &context);
TransferResult mnuLuxaScan(TransferContext &context);
TransferResult mnuLuxaScan_Radio(TransferContext &context);
TransferResult mnuTemboFN(TransferContext &context);
TransferResult mnuFX120(TransferContext &context);
TransferResult mnuTemboST(TransferContext &context);
TransferResult mnuKVR_ST2(TransferContext &context);
TransferResult mnuFXU(TransferContext &context);

} // namespace kalvento
