#include "sim/options.h"

#include "sim/instruments.h"

#include <QCommandLineParser>

namespace kalvento::sim {

namespace {

const char *const kHelp = R"(Usage: kalvento-sim [options] INSTRUMENT
       kalvento-sim [options] --auto

Plays a measuring instrument on a pseudo-terminal, so KALVENTO can run a transfer
without hardware. Prints the slave device (e.g. /dev/pts/3) on the first line of
standard output; the program opens it like a serial port. Serves one transfer
after another: waits until the program opens the port, behaves as the instrument,
waits until the program closes it, and again; what the program left unread is
thrown away between transfers. SIGINT or SIGTERM end it cleanly. Linux only: it
sees the program open and close the port through inotify, and the line settings
the program chose through the pty master.

Instruments (the ids of kalvento-cli):
  orba-scan     block printout, started on the instrument: no start mark,
                stops on XOFF (19) and goes on at XON (17)
  tembo-master  block printout with the start mark "$s$"
  fx-2400       block printout with the start mark "$s$" (field strength)
  luxa-cable    answers the request "$kes10" LF CR with ACK (byte 6); sends once
                the program has emptied its receive buffer after the answer
                (at most 1.5 s later), then the pause
  luxa-radio    sends by itself, lines end with CR LF
  tembo-fn      sends by itself, lines end with CR
  fx-120        sends by itself, lines end with CR (field strength)
  tembo-st      waits for "T4", then sends; takes "$kesa1" LF CR at the end
  kvr-st2       as tembo-st
  fxu-st        sends by itself, lines end with CR LF (field strength)
Block printouts send blocks of readings, each closed by a line of 20
underscores; all lines of them end with CR LF.

Options:
  --auto            answer whichever transfer the program starts: "T4" makes a
                    tembo-st, "$kes10" a luxa-cable; otherwise the line speed
                    decides once the pause is over: 38400 with XON/XOFF an
                    orba-scan, 38400 without a tembo-master, 1200 with two stop
                    bits an fxu-st, 1200 with one a luxa-radio (CR LF: the
                    tembo-fn and fx-120 transfers, which cut at CR, then see each
                    line after the first begin with LF; use --line-end cr there)
  --from FILE       send the lines of FILE instead of generated readings; a line
                    ends at LF or CR LF and is sent with the instrument's line
                    end; bytes stay as they are (the one empty line that closes
                    a .mes file is sent too); --lines and --blocks do not count
  --lines N         generated readings, per block for block printouts (10)
  --blocks N        blocks of a block printout (3)
  --chunk N         bytes per write (0: one line per write)
  --pace            send no faster than the line speed the program set
  --end             send a last line "End"
  --eof             send character 26 at the very end
  --junk N          a junk chunk (bytes from 128 up) after every N-th line
  --noise N         N bytes of line noise (bytes from 127 up, the same on every
                    run) before the start mark, or before the first line
  --mark-line-end   the start mark "$s$" followed by the line end, in one write
  --unplug-after N  hang up after N lines, as a pulled cable: once the program
                    has read them (at most 2 s), close the pty master and end
  --answer-after K  luxa-cable answers only the K-th request of a transfer (1)
  --pause MS        before sending: after the program opened the port (a person
                    pressing the instrument's send key), after "T4", after the
                    answer to "$kes10" was taken (1000); --auto judges the line
                    speed when it is over
  --line-end cr|crlf  line end for every instrument
  --link DIR/COMn   create DIR/COMn as a link to the slave device (KALVENTO finds
                    COM n at PROGRAMFOLDER/ports/COMn); removed at the end
  --transcript FILE write every byte the program sends to FILE, as it comes
  --decimal-comma   generated readings with a decimal comma ("41,4")
  --invalid N       every N-th generated reading of a block is invalid ("---")
  --tag TEXT        a probe tag after every generated reading ("N1", "Fe")
  --statistics      the instrument's own figures at a block's end (at the end
                    for instruments without blocks): "n= 9", "Mittelwert ...",
                    "s= ..." over the readings as sent, in place of the block
                    printout's mean line
  --mils            coating thickness in mils ("1.97 mils") instead of µm
  --sessions N      end after N transfers (0: never)
  -h, --help        this text

After the slave device, standard output reports one line per event:
  opened, auto ID, auto none BAUD (no instrument answers that speed),
  command T4, command $kes10, command $kesa1, answered,
  played N (all N lines sent), interrupted N (port closed after N lines), closed,
  unplugged N (hung up after N lines; the simulator ends)
)";

bool number(const QCommandLineParser &parser, const QString &name, int minimum, int *out, QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < minimum) {
        *error = QString("--%1 wants a whole number from %2 up, not \"%3\"").arg(name).arg(minimum).arg(parser.value(name));
        return false;
    }
    *out = value;
    return true;
}

} // namespace

ParsedOptions parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({
        {{"h", "help"}, "help"},
        {"auto", "auto"},
        {"from", "file", "FILE"},
        {"lines", "lines", "N"},
        {"blocks", "blocks", "N"},
        {"chunk", "chunk", "N"},
        {"pace", "pace"},
        {"end", "end"},
        {"eof", "eof"},
        {"junk", "junk", "N"},
        {"noise", "noise", "N"},
        {"mark-line-end", "mark line end"},
        {"unplug-after", "unplug after", "N"},
        {"answer-after", "answer after", "K"},
        {"pause", "pause", "MS"},
        {"line-end", "line end", "cr|crlf"},
        {"link", "link", "PATH"},
        {"transcript", "transcript", "FILE"},
        {"sessions", "sessions", "N"},
        {"decimal-comma", "decimal comma"},
        {"invalid", "invalid", "N"},
        {"tag", "tag", "TEXT"},
        {"statistics", "statistics"},
        {"mils", "mils"},
    });

    ParsedOptions result;
    if (!parser.parse(arguments)) {
        result.message = parser.errorText();
        return result;
    }
    if (parser.isSet("help")) {
        result.help = true;
        result.message = kHelp;
        return result;
    }

    SimOptions options;
    options.autoMode = parser.isSet("auto");
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        result.message = "one instrument at a time, not " + positional.join(' ');
        return result;
    }
    if (!positional.isEmpty())
        options.instrument = positional.first();
    if (options.autoMode == !options.instrument.isEmpty()) {
        result.message = "name one instrument or --auto (ids: " + instrumentIds().join(", ") + ")";
        return result;
    }
    if (!options.autoMode && !behaviourFor(options.instrument)) {
        result.message = "unknown instrument \"" + options.instrument + "\" (ids: " + instrumentIds().join(", ") + ")";
        return result;
    }

    QString error;
    if (!number(parser, "lines", 0, &options.lines, &error) || !number(parser, "blocks", 0, &options.blocks, &error)
        || !number(parser, "chunk", 0, &options.chunk, &error) || !number(parser, "junk", 0, &options.junkEvery, &error)
        || !number(parser, "answer-after", 1, &options.answerAfter, &error)
        || !number(parser, "pause", 0, &options.pauseMs, &error)
        || !number(parser, "sessions", 0, &options.sessions, &error)
        || !number(parser, "noise", 0, &options.noise, &error)
        || !number(parser, "unplug-after", 0, &options.unplugAfter, &error)
        || !number(parser, "invalid", 0, &options.style.invalidEvery, &error)) {
        result.message = error;
        return result;
    }
    if (parser.isSet("line-end")) {
        const QString end = parser.value("line-end").toLower();
        if (end == "cr") {
            options.lineEnd = QByteArray("\r");
        } else if (end == "crlf") {
            options.lineEnd = QByteArray("\r\n");
        } else {
            result.message = "--line-end is cr or crlf, not \"" + parser.value("line-end") + "\"";
            return result;
        }
    }
    options.fromFile = parser.value("from");
    options.pace = parser.isSet("pace");
    options.endLine = parser.isSet("end");
    options.eofChar = parser.isSet("eof");
    options.markLineEnd = parser.isSet("mark-line-end");
    options.link = parser.value("link");
    options.transcript = parser.value("transcript");
    options.style.decimalComma = parser.isSet("decimal-comma");
    options.style.tag = parser.value("tag").toLatin1();
    options.style.statistics = parser.isSet("statistics");
    options.style.mils = parser.isSet("mils");
    result.options = options;
    return result;
}

} // namespace kalvento::sim
