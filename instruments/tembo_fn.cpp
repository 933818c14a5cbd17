// TEMBO-SCAN FE-R / FN and FX-120: lines ended by CR at 1200 baud, sent when the
// operator starts the instrument. Both menu items run the same transfer.

#include "instruments/menu_transfers.h"
#include "instruments/plain_transfer.h"

namespace kalvento {

TransferResult mnuTemboFN(TransferContext &context)
{
    return runPlainTransfer(context, {.settings = QStringLiteral("1200,n,8,1"),
                                     .lineEnd = "\r",
                                     .lineEndLen = 1,
                                     .progressMaximum = 50});
}

TransferResult mnuFX120(TransferContext &context)
{
    return mnuTemboFN(context);
}

} // namespace kalvento
