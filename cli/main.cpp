// kalvento-cli: the transfers of the program without a window, for scripts,
// test benches and headless machines, and the figures of a document.

#include "cli/cli_arguments.h"
#include "cli/console_io.h"
#include "cli/ports_command.h"
#include "cli/report_platform.h"
#include "cli/stats_command.h"
#include "cli/transfer_command.h"
#include "core/german_language.h"
#include "core/program_folder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <memory>
#include <unistd.h>

using namespace kalvento;
using namespace kalvento::cli;

namespace {

// `stats ... --report FILE`: the report is painted, and painting text takes the
// fonts of a GUI application, here on no screen at all.
bool paintsReport(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[1], "stats") != 0)
        return false;
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--report") == 0 || std::strncmp(argv[i], "--report=", 9) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's own event loop instead of GLib's: a receive loop that sleeps and wakes
    // for every chunk of a serial line spends less on each wake-up
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    std::unique_ptr<QCoreApplication> app;
    if (paintsReport(argc, argv)) {
        prepareReportPainting();
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    prepareStandardStreams();
    // German numbers, and Qt's own texts (the serial port's reasons) in German
    speakGerman();

    const ParsedArguments parsed = parseArguments(QCoreApplication::arguments().mid(1));
    if (!parsed.error.isEmpty()) {
        (void)writeAll(STDERR_FILENO,
                       (QStringLiteral("kalvento-cli: %1\n\n").arg(parsed.error) + usageText(parsed.command)).toUtf8());
        return exit_code::Usage;
    }
    if (parsed.help) {
        return writeAll(STDOUT_FILENO, usageText(parsed.command).toUtf8()) ? exit_code::Failed : exit_code::Ok;
    }

    switch (parsed.command) {
    case Command::Transfer:
        return runTransferCommand(parsed.transfer, programFolder());
    case Command::Ports:
        if (parsed.assign.comNumber > 0) {
            const AssignResult result = assignPort(parsed.assign.comNumber, parsed.assign.device, programFolder());
            if (!result.ok) {
                (void)writeAll(STDERR_FILENO, QStringLiteral("kalvento-cli: %1\n").arg(result.text).toUtf8());
                return exit_code::Failed;
            }
            (void)writeAll(STDOUT_FILENO, result.text.toUtf8());
            return exit_code::Ok;
        }
        if (const auto reason = writeAll(STDOUT_FILENO, portsReport(programFolder()))) {
            (void)writeAll(STDERR_FILENO, QStringLiteral("kalvento-cli: %1\n").arg(*reason).toUtf8());
            return exit_code::Failed;
        }
        return exit_code::Ok;
    case Command::Stats:
        return runStatsCommand(parsed.stats);
    case Command::General:
        break;
    }
    return exit_code::Usage;
}
