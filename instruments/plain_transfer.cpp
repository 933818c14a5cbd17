#include "instruments/plain_transfer.h"

namespace kalvento {

namespace {

TransferResult steps(Session &s, const PlainTransferValues &values)
{
    s.setCommPort();
    s.view.setClipboardButtonVisible(false);
    s.openPort();
    s.setLineEnd(values.lineEnd, values.lineEndLen);
    s.view.lockMenus();
    s.comm.setSettings(values.settings);
    s.comm.setRTSEnable(true);
    s.comm.setDTREnable(true);
    s.comm.setInputMode(0);
    if (values.progressMaximum)
        s.view.setProgressMaximum(*values.progressMaximum);
    s.view.setListVisible(false);
    s.showPrompt(kPromptStart);
    s.view.setEscapeHintVisible(true);
    if (values.fxuHint)
        s.view.setFxuHintVisible(true);
    s.drawWindowAndResetProgress();

    s.comm.setInBufferCount(0);
    s.view.delay(200);
    s.view.clearList();
    s.receive();

    s.comm.setInBufferCount(0);
    s.restoreWindow();
    s.view.unlockMenus();
    s.comm.setInBufferCount(0);
    s.dropLinesAndClosePort();
    if (values.fxuHint)
        s.view.setFxuHintVisible(false);
    return TransferResult::Completed;
}

} // namespace

TransferResult runPlainTransfer(TransferContext &context, const PlainTransferValues &values)
{
    return runSession(context, [&values](Session &s) { return steps(s, values); });
}

} // namespace kalvento
