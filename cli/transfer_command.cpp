#include "cli/transfer_command.h"

#include "cli/console_io.h"
#include "cli/console_view.h"
#include "cli/stop_requests.h"
#include "cli/terminal_keys.h"
#include "core/file_write.h"
#include "core/uchtest.h"
#include "documents/mes_file.h"
#include "platform/serial_control.h"
#include "port/port_file.h"

#include <unistd.h>

namespace kalvento::cli {

namespace {

void toStandardError(const QByteArray &bytes)
{
    (void)writeAll(STDERR_FILENO, bytes); // nowhere left to report a failure
}

void sayError(const QString &message)
{
    toStandardError(message.toUtf8() + '\n');
}

// ComPortNr as the main window reads it at start-up: the number of the first line
// of "Port.txt". The window asks for another file when it cannot; we report.
std::optional<QString> portFromPortFile(const QString &programFolder)
{
    const QString path = portFileToRead(programFolder);
    QByteArray bytes;
    if (const auto reason = readWholeFile(path, bytes)) {
        sayError(QStringLiteral("Die Portdatei „%1“ kann nicht gelesen werden: %2. "
                                "Bitte --port N oder --device PFAD angeben.")
                     .arg(path, *reason));
        return std::nullopt;
    }
    const auto number = portNumberFromFile(bytes);
    if (!number)
        sayError(QStringLiteral("Die Portdatei „%1“ enthält keine Zeile. Bitte --port N oder --device PFAD angeben.")
                     .arg(path));
    return number;
}

std::optional<QString> writeDocument(const QByteArray &bytes, const QString &path)
{
    if (path.isEmpty()) {
        if (const auto reason = writeAll(STDOUT_FILENO, bytes))
            return QStringLiteral("Die Messdaten können nicht auf die Standardausgabe geschrieben werden: %1.")
                .arg(*reason);
        return std::nullopt;
    }
    if (const auto failure = writeWholeFile(path, bytes))
        return QStringLiteral("Die Messdatei „%1“ kann nicht geschrieben werden: %2. %3")
            .arg(path, failure->reason, existingFileNote(*failure));
    return std::nullopt;
}

QString lineCount(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 Zeile empfangen.") : QStringLiteral("%1 Zeilen empfangen.").arg(n);
}

} // namespace

int runTransferCommand(const TransferOptions &options, const QString &programFolder)
{
    Uchtest shared;
    shared.CmdKes10 = Uchtest::deviceCommand("$kes10");
    shared.CmdKesa1 = Uchtest::deviceCommand("$kesa1");

    SerialPortControl comm(programFolder);
    if (!options.device.isEmpty()) {
        comm.setDevicePath(options.device);
        shared.ComPortNr = QStringLiteral("0"); // the device path stands in for the number
    } else if (!options.port.isEmpty()) {
        shared.ComPortNr = options.port;
    } else {
        const auto fromFile = portFromPortFile(programFolder);
        if (!fromFile)
            return exit_code::Failed;
        shared.ComPortNr = *fromFile;
    }

    // the handlers first: no signal may find the terminal changed and unguarded
    StopRequests stops;
    TerminalKeys keys(STDIN_FILENO);
    stops.watchKeys(&keys);
    ConsoleView view(toStandardError, isatty(STDERR_FILENO), [&stops] { return stops.consume(); },
                     options.blockBase);
    TransferContext context{comm, view, shared, programFolder};

    TransferResult result;
    try {
        result = runTransfer(options.instrument, context);
    } catch (const SerialError &error) {
        view.showError(error.message());
        result = TransferResult::SerialFailed;
    }
    view.endStatusLine();

    const qsizetype received = view.lines().size();
    int status = exit_code::Ok;
    bool write = true;
    switch (result) {
    case TransferResult::Completed:
        if (received == 0) { // stopped before any line: a document of nothing replaces nothing
            view.say(QStringLiteral("Keine Daten empfangen."));
            return exit_code::NothingReceived;
        }
        break;
    case TransferResult::StartMarkTimeout:
        view.say(QStringLiteral("Kein Startzeichen vom Gerät empfangen: der Transfer wurde ohne Daten beendet."));
        return exit_code::StartMarkTimeout;
    case TransferResult::SerialFailed:
        status = exit_code::Failed;
        write = received > 0; // what was received is kept; no document of nothing
        break;
    case TransferResult::FileFailed:
        status = exit_code::Failed;
        break;
    }
    if (!write)
        return status;
    view.say(lineCount(received));
    if (const auto failure = writeDocument(mesFileBytes(view.takeLines()), options.outputPath)) {
        view.say(*failure);
        return exit_code::Failed;
    }
    return status;
}

} // namespace kalvento::cli
