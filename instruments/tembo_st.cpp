// TEMBO-SCAN 4/8/16-ST and KVR-ST II: the program starts the transmission with
// "T4" at 9600 baud, RTS and DTR low, and ends it with CmdKesa1. Lines end in CR LF.

#include "instruments/commanded_transfer.h"
#include "instruments/menu_transfers.h"

namespace kalvento {

TransferResult mnuTemboST(TransferContext &context)
{
    return runSession(context, [](Session &s) {
        openForCommands(s);
        s.comm.output("T4");
        s.comm.setOutBufferCount(0);
        s.view.setProgressMaximum(100);
        s.view.setListVisible(false);
        s.showPrompt(kPromptRunning);
        s.view.setEscapeHintVisible(true);
        s.drawWindowAndResetProgress();

        s.view.clearList();
        s.receive();

        return closeWithClosingCommand(s);
    });
}

TransferResult mnuKVR_ST2(TransferContext &context)
{
    return mnuTemboST(context);
}

} // namespace kalvento
