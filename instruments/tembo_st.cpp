// TEMBO-SCAN 4/8/16-ST and KVR-ST II: the program starts the transmission with
// "T4" at 9600 baud, RTS and DTR low, and ends it with CmdKesa1. Lines end in CR LF.

#include "instruments/menu_transfers.h"
#include "instruments/session.h"

namespace kalvento {

TransferResult mnuTemboST(TransferContext &context)
{
    return runSession(context, [](Session &s) {
        s.setCommPort();
        s.view.setClipboardButtonVisible(false);
        s.openPort();
        s.setLineEnd("\r\n", 2);
        s.comm.setOutBufferCount(0);
        s.view.lockMenus();
        s.comm.setSettings(QStringLiteral("9600,n,8,1"));
        s.comm.setRTSEnable(false);
        s.comm.setDTREnable(false);
        s.comm.setInputMode(0);
        s.comm.output("T4");
        s.comm.setOutBufferCount(0);
        s.view.setProgressMaximum(100);
        s.view.setListVisible(false);
        s.showPrompt(kPromptRunning);
        s.view.setEscapeHintVisible(true);
        s.drawWindowAndResetProgress();

        s.view.clearList();
        s.receive();

        s.restoreWindow();
        s.view.unlockMenus();
        s.comm.setInBufferCount(0);
        s.comm.output(s.shared.CmdKesa1);
        s.comm.setOutBufferCount(0);
        s.dropLinesAndClosePort();
        return TransferResult::Completed;
    });
}

TransferResult mnuKVR_ST2(TransferContext &context)
{
    return mnuTemboST(context);
}

} // namespace kalvento
