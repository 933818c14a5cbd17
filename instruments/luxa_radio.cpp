// LUXA-SCAN FE-R / FN over its radio receiver: lines ended by CR LF at 1200 baud.
// Nothing is ever written, and the progress bar keeps the maximum it had.

#include "instruments/menu_transfers.h"
#include "instruments/plain_transfer.h"

namespace kalvento {

TransferResult mnuLuxaScan_Radio(TransferContext &context)
{
    return runPlainTransfer(context, {.settings = QStringLiteral("1200,n,8,1"),
                                     .lineEnd = "\r\n",
                                     .lineEndLen = 2,
                                     .progressMaximum = std::nullopt});
}

} // namespace kalvento
