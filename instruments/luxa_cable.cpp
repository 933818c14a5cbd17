// LUXA-SCAN FE-R / FN by cable: the gauge sends only when asked. CmdKes10 goes out
// every 500 ms until any text comes back; that answer is dropped, the lines that
// follow are received, and CmdKesa1 ends the session. 9600 baud, RTS and DTR low.

#include "instruments/commanded_transfer.h"
#include "instruments/menu_transfers.h"

namespace kalvento {

namespace {

// True when the gauge answered, false when Escape ended the asking.
bool requestUntilAnswer(Session &s, const QByteArray &request)
{
    for (;;) {
        if (!s.comm.input().isEmpty())
            return true;
        if (s.view.escapePressed())
            return false;
        s.comm.output(request);
        s.comm.setOutBufferCount(0);
        s.view.serviceEvents();
        s.view.delay(500);
    }
}

} // namespace

TransferResult mnuLuxaScan(TransferContext &context)
{
    return runSession(context, [](Session &s) {
        openForCommands(s);
        const QByteArray request = s.shared.CmdKes10;
        s.comm.setOutBufferCount(0);

        if (requestUntilAnswer(s, request)) {
            // whatever else the gauge sent with its answer is discarded too
            s.comm.setOutBufferCount(0);
            s.comm.setInBufferCount(0);
            s.view.setListVisible(false);
            s.showPrompt(kPromptRunning);
            s.view.setEscapeHintVisible(true);
            s.view.serviceEvents();
            s.view.setProgressValue(0);
            s.view.setProgressMaximum(50);
            s.view.clearList();
            s.receive();
        }

        return closeWithClosingCommand(s);
    });
}

} // namespace kalvento
