#include "instruments/commanded_transfer.h"

namespace kalvento {

void openForCommands(Session &s)
{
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
}

TransferResult closeWithClosingCommand(Session &s)
{
    s.restoreWindow();
    s.view.unlockMenus();
    s.comm.setInBufferCount(0);
    s.comm.output(s.shared.CmdKesa1);
    s.comm.setOutBufferCount(0);
    s.dropLinesAndClosePort();
    return TransferResult::Completed;
}

} // namespace kalvento
