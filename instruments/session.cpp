#include "instruments/session.h"

#include "core/number_text.h"
#include "core/short_quote.h"
#include "instruments/receiver.h"

namespace kalvento {

Session::Session(TransferContext &context)
    : comm(context.comm), view(context.view), shared(context.shared), programFolder(context.programFolder)
{
}

void Session::setCommPort()
{
    const std::optional<int> port = portNumberFromText(shared.ComPortNr);
    if (!port)
        throw SerialError(QStringLiteral("Keine gültige Schnittstelle gewählt: \"%1\" ist keine Schnittstellennummer. "
                                         "Bitte unter \"Schnittstelle wählen\" eine Schnittstelle einstellen.")
                              .arg(shortQuote(shared.ComPortNr)));
    comm.setCommPort(*port);
}

void Session::openPort()
{
    if (comm.portOpen())
        view.printOnWindow(kPortAlreadyOpen);
    else
        comm.setPortOpen(true);
}

void Session::setLineEnd(const QByteArray &lineEnd, int lineEndLen)
{
    shared.LineEnd = lineEnd;
    shared.LineEndLen = lineEndLen;
}

void Session::showPrompt(const QString &text)
{
    view.setPrompt(text);
    view.setPromptVisible(true);
}

void Session::drawWindowAndResetProgress()
{
    view.serviceEvents();
    view.setProgressValue(0);
}

void Session::receive(FirstLine firstLine)
{
    ReceiveRecords(comm, view, shared, firstLine);
}

void Session::restoreWindow()
{
    view.setProgressVisible(false);
    view.setPromptVisible(false);
    view.setEscapeHintVisible(false);
    view.setListVisible(true);
    view.setClipboardButtonVisible(true);
}

void Session::dropLinesAndClosePort()
{
    comm.setRTSEnable(false);
    comm.setDTREnable(false);
    comm.setPortOpen(false);
}

void Session::setHandshaking(int mode)
{
    comm.setHandshaking(mode);
    m_handshakingRaised = mode != 0;
}

TransferResult runSession(TransferContext &context, const std::function<TransferResult(Session &)> &steps)
{
    Session session(context);
    try {
        return steps(session);
    } catch (const SerialError &error) {
        TransferView &view = context.view;
        view.showError(error.message());
        // the device may be gone already: a second error changes nothing here
        try {
            if (context.comm.portOpen())
                context.comm.setPortOpen(false);
        } catch (const SerialError &) {
        }
        if (session.m_handshakingRaised) {
            try {
                context.comm.setHandshaking(0);
            } catch (const SerialError &) {
            }
        }
        view.unlockMenus();
        session.restoreWindow();
        view.setFxuHintVisible(false);
        return TransferResult::SerialFailed;
    }
}

} // namespace kalvento
