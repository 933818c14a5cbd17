#pragma once
// The transfer of the instruments that send by themselves once the operator starts
// them (TEMBO-SCAN FN, FX-120, FXU-ST, LUXA-SCAN radio): nothing is written to
// the port. They differ only in the values below.

#include "instruments/session.h"

#include <optional>

namespace kalvento {

struct PlainTransferValues {
    QString settings;
    QByteArray lineEnd;
    int lineEndLen = 0;
    std::optional<int> progressMaximum; // none: the bar keeps the maximum of the last transfer
    bool fxuHint = false;               // FxuText1 shown from the prompt to the very end
};

// The whole transfer, in the session frame.
TransferResult runPlainTransfer(TransferContext &context, const PlainTransferValues &values);

} // namespace kalvento
