#pragma once
// The session frame every transfer follows: open the port chosen by ComPortNr,
// prepare the window, receive, restore the window and close the port. Each
// protocol file calls these steps in its own order; runSession catches the
// errors of the serial control once for all of them.

#include "instruments/receiver.h"
#include "instruments/transfer.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace kalvento {

inline const QString kPromptStart = QStringLiteral("Daten-Transfer vom Gerät starten!");
inline const QString kPortAlreadyOpen = QStringLiteral(" Gewählte Schnittstelle ist bereits belegt ! ! ! ");

class Session {
public:
    explicit Session(TransferContext &context);

    CommControl &comm;
    TransferView &view;
    Uchtest &shared;
    const QString programFolder;

    // CommPort from ComPortNr; a ComPortNr that is no number is a serial error.
    void setCommPort();
    // An open port is reported on the window and used as it is; otherwise opened.
    void openPort();
    void setLineEnd(const QByteArray &lineEnd, int lineEndLen);
    // WarnText2 gets the text and is shown.
    void showPrompt(const QString &text);
    // One event service so the prepared window is drawn, then the bar back to 0.
    void drawWindowAndResetProgress();
    void receive(FirstLine firstLine = FirstLine::Entry);
    // Progress bar, WarnText2 and WarnText1 hidden; stat1 and Clipboard1 shown.
    void restoreWindow();
    // RTS, then DTR dropped; the port closed.
    void dropLinesAndClosePort();
    // Flow control; one raised here goes back to none if the session fails.
    void setHandshaking(int mode);

private:
    friend TransferResult runSession(TransferContext &, const std::function<TransferResult(Session &)> &);
    bool m_handshakingRaised = false;
};

// Runs the steps of one transfer. A SerialError from any step is shown (it names
// the port and the reason), then the port is closed, the menus unlocked and the
// window restored with every line received so far. ProgramEnding passes through.
TransferResult runSession(TransferContext &context, const std::function<TransferResult(Session &)> &steps);

} // namespace kalvento
