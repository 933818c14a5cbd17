// FXU-ST: lines ended by CR LF at 1200 baud with 7 data bits and 2 stop bits; the
// configuration the instrument must be set to stays on the window (FxuText1).

#include "instruments/menu_transfers.h"
#include "instruments/plain_transfer.h"

namespace kalvento {

TransferResult mnuFXU(TransferContext &context)
{
    return runPlainTransfer(context, {.settings = QStringLiteral("1200,n,7,2"),
                                     .lineEnd = "\r\n",
                                     .lineEndLen = 2,
                                     .progressMaximum = 50,
                                     .fxuHint = true});
}

} // namespace kalvento
