// kalvento-cli end to end: the simulated instruments on real pseudo-terminals,
// the tool as a process. What it writes as the document, what it sent to the
// instrument, and its exit status.

#include "cli_process.h"
#include "tests/support/sim_process.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace kalvento::test;

namespace {
// The request the tool sends to the cable gauge; the transcript holds the exact bytes, with "\n"
// before "\r", so these constants are compared byte for byte.
const QByteArray kKes10 = QByteArrayLiteral("$kes10\n\r");
// The closing command the tool sends on its way out; its absence in a transcript shows that no
// closing step ran.
const QByteArray kKesa1 = QByteArrayLiteral("$kesa1\n\r");

// A file that cannot be opened reads as "<missing>" rather than as empty bytes, so a comparison
// with an empty or absent fixture fails with a readable difference.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The sim's transcript once the tool has ended and the sim has seen the close.
QByteArray transcriptAfterClose(SimProcess &sim)
{
    // The result of the wait is dropped: if the close never shows, the transcript is returned as
    // it stands and the comparison that follows reports the difference.
    sim.waitForClosed(1, 5000);
    return sim.transcript();
}
} // namespace

// Each case starts a simulated instrument on a pseudo-terminal and the tool against it, then
// checks the standard output (the document when no -o is given), the files written, the bytes the
// instrument received and the exit code.
class TestCliTransfer : public QObject {
    Q_OBJECT

private slots:
    void everyInstrument_data();
    void everyInstrument();
    void stopBeforeAnyData_data();
    void stopBeforeAnyData();
    void stopAfterDataKeepsEveryLine_data();
    void stopAfterDataKeepsEveryLine();
    void secondSigintAbortsWithoutOutput();
    void startMarkTimeout();
    void blockFilesBesideTheDocument_data();
    void blockFilesBesideTheDocument();
    void noBlockFilesWithoutBase();
    void blockFileThatCannotBeWritten();
    void outputFileIsWrittenWhole();
    void outputFileThatCannotBeWritten();
    void unplugKeepsWhatCame_data();
    void unplugKeepsWhatCame();
    void badUsage_data();
    void badUsage();
    void missingDevice();
    void help_data();
    void help();
};

// One row per instrument id, with the bytes the tool is expected to send to it; an empty array
// means the tool only listens to that instrument.
void TestCliTransfer::everyInstrument_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<QByteArray>("sent");

    // A short pause for the simulator; cases that need the instrument to stay silent pass 60000
    // instead.
    const QStringList fast{"--pause", "300"};
    QTest::newRow("orba-scan") << "orba-scan" << fast << QByteArray();
    QTest::newRow("tembo-master") << "tembo-master" << fast << QByteArray();
    QTest::newRow("fx-2400") << "fx-2400" << fast << QByteArray();
    // the gauge's data come after the tool has emptied its buffers behind the answer
    QTest::newRow("luxa-cable") << "luxa-cable" << QStringList{"--pause", "1000"} << (kKes10 + kKesa1);
    QTest::newRow("luxa-radio") << "luxa-radio" << fast << QByteArray();
    QTest::newRow("tembo-fn") << "tembo-fn" << fast << QByteArray();
    QTest::newRow("fx-120") << "fx-120" << fast << QByteArray();
    QTest::newRow("tembo-st") << "tembo-st" << fast << ("T4" + kKesa1);
    QTest::newRow("kvr-st2") << "kvr-st2" << fast << ("T4" + kKesa1);
    QTest::newRow("fxu-st") << "fxu-st" << fast << QByteArray();
}

// The simulator plays readings.txt and then its end line (--end), so the tool ends on its own; the
// document must equal readings.mes and the last status line must count the 6 lines.
void TestCliTransfer::everyInstrument()
{
    QFETCH(QString, id);
    QFETCH(QStringList, simArguments);
    QFETCH(QByteArray, sent);

    SimulatedTransfer r;
    QVERIFY2(r.start(QStringList{id, "--from", fixturePath("readings.txt"), "--end"} + simArguments),
             qPrintable(r.error));
    QVERIFY(r.cli.finish());

    QCOMPARE(r.cli.exitStatus(), QProcess::NormalExit);
    // The exit code is checked with QVERIFY2 so that a failure prints the tool's standard error.
    QVERIFY2(r.cli.exitCode() == 0, r.cli.standardError().constData());
    QCOMPARE(r.cli.standardOutput(), fixture("readings.mes"));
    // Taken only after the close, so that the closing command sent at the very end is already in
    // the transcript.
    QCOMPARE(transcriptAfterClose(r.sim), sent);
    QVERIFY2(r.cli.standardError().endsWith("6 Zeilen empfangen.\n"), r.cli.standardError().constData());
}

// readyEvent is the simulator event after which the signal is sent; sentPattern is a regular
// expression that must match the whole transcript, and an empty one allows only an empty
// transcript.
void TestCliTransfer::stopBeforeAnyData_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("readyEvent");
    QTest::addColumn<QString>("sentPattern");

    // Escaped because "$" is special in a regular expression.
    const QString kesa1 = QRegularExpression::escape(QString::fromLatin1(kKesa1));
    const QString kes10 = QRegularExpression::escape(QString::fromLatin1(kKes10));
    // The instruments are asked but never answer, or never start sending.
    QTest::newRow("tembo-st, SIGINT") << "tembo-st" << QStringList{"--pause", "60000"} << SIGINT << "command T4"
                                      << QString("T4" + kesa1);
    QTest::newRow("kvr-st2, SIGTERM") << "kvr-st2" << QStringList{"--pause", "60000"} << SIGTERM << "command T4"
                                      << QString("T4" + kesa1);
    QTest::newRow("luxa-cable, SIGINT") << "luxa-cable" << QStringList{"--answer-after", "1000"} << SIGINT
                                        << "command $kes10" << QString("(" + kes10 + ")+" + kesa1);
    QTest::newRow("luxa-cable, SIGTERM") << "luxa-cable" << QStringList{"--answer-after", "1000"} << SIGTERM
                                         << "command $kes10" << QString("(" + kes10 + ")+" + kesa1);
    QTest::newRow("tembo-fn, SIGINT") << "tembo-fn" << QStringList{"--pause", "60000"} << SIGINT << "opened"
                                      << QString();
    QTest::newRow("fxu-st, SIGTERM") << "fxu-st" << QStringList{"--pause", "60000"} << SIGTERM << "opened"
                                     << QString();
    // the wait for the start mark gives up on Escape as well
    QTest::newRow("tembo-master, SIGINT") << "tembo-master" << QStringList{"--pause", "60000"} << SIGINT << "opened"
                                          << QString();
    QTest::newRow("orba-scan, SIGINT") << "orba-scan" << QStringList{"--pause", "60000"} << SIGINT << "opened"
                                       << QString();
}

// Nothing came: the closing command still goes out, but no document is written
// (an existing -o file stays as it was), and the status says so.
void TestCliTransfer::stopBeforeAnyData()
{
    QFETCH(QString, id);
    QFETCH(QStringList, simArguments);
    QFETCH(int, signal);
    QFETCH(QString, readyEvent);
    QFETCH(QString, sentPattern);

    // A document from an earlier run is placed at the -o path, to prove that a run that received
    // nothing leaves it untouched.
    QTemporaryDir dir;
    const QString out = dir.filePath("alt.mes");
    const QByteArray earlier = "   1      42.5 \xb5m\r\n\r\n";
    {
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(earlier);
    }
    SimulatedTransfer r;
    QVERIFY2(r.start(QStringList{id} + simArguments, {"-o", out}), qPrintable(r.error));
    // The signal goes only after the ready event, so the tool is already waiting on the instrument
    // and not still opening the port.
    QVERIFY(r.sim.waitForEvent(readyEvent));
    r.cli.sendSignal(signal);
    QVERIFY(r.cli.finish(10000));

    QCOMPARE(r.cli.exitStatus(), QProcess::NormalExit);
    // Exit code 4 is the "nothing received" status, the one the transfer help lists as "beendet,
    // bevor eine Zeile kam".
    QVERIFY2(r.cli.exitCode() == 4, r.cli.standardError().constData());
    QVERIFY2(r.cli.standardError().endsWith("Keine Daten empfangen.\n"), r.cli.standardError().constData());
    QCOMPARE(fileBytes(out), earlier);
    // The folder holds only the old file: no temporary file and no block file was left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"alt.mes"});
    QCOMPARE(r.cli.standardOutput(), QByteArray());
    const QByteArray sent = transcriptAfterClose(r.sim);
    // anchoredPattern forces the match over the whole transcript, so an extra byte before or after
    // the commands fails the check.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(sentPattern));
    QVERIFY2(pattern.match(QString::fromLatin1(sent)).hasMatch(), sent.toPercentEncoding().constData());
    // The port was closed exactly once, however the tool stopped.
    QVERIFY(r.sim.eventCount("closed") == 1);
}

// One instrument with a closing command and one to which the tool sends nothing.
void TestCliTransfer::stopAfterDataKeepsEveryLine_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("tembo-st") << "tembo-st" << ("T4" + kKesa1);
    QTest::newRow("fx-120") << "fx-120" << QByteArray();
}

// Without --end the end line never comes, so only the signal ends the reception; every line that
// arrived must still be in the document and the exit code is 0.
void TestCliTransfer::stopAfterDataKeepsEveryLine()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, sent);

    SimulatedTransfer r;
    QVERIFY2(r.start({id, "--from", fixturePath("readings.txt"), "--pause", "300"}), qPrintable(r.error));
    // Both waits are needed: the simulator has played every line, and the tool has reported that
    // the transfer is running.
    QVERIFY(r.sim.waitForPlayed());
    QVERIFY(r.cli.waitForError("Daten-Transfer vom Ger\xc3\xa4t l\xc3\xa4uft!"));
    QTest::qWait(200); // the last line reaches the list
    r.cli.sendSignal(SIGINT);
    QVERIFY(r.cli.finish(10000));

    QCOMPARE(r.cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(r.cli.exitCode(), 0);
    QByteArray expected = fixture("readings.mes");
    // The end line was never played, so the expected document is the fixture's without it.
    expected.replace("End\r\n", "");
    QCOMPARE(r.cli.standardOutput(), expected);
    QCOMPARE(transcriptAfterClose(r.sim), sent);
}

void TestCliTransfer::secondSigintAbortsWithoutOutput()
{
    // The cable LUXA-SCAN does not answer: after each request the transfer waits
    // 500 ms without polling, so the first SIGINT is still unanswered when the
    // second one comes, and that one ends the tool at once.
    QTemporaryDir dir;
    SimulatedTransfer r;
    const QString out = dir.filePath("nie.mes");
    QVERIFY2(r.start({"luxa-cable", "--answer-after", "1000"}, {"-o", out}), qPrintable(r.error));
    QVERIFY(r.sim.waitForEvent("command $kes10", 2));
    r.cli.sendSignal(SIGINT);
    QTest::qWait(50);
    r.cli.sendSignal(SIGINT);
    QVERIFY(r.cli.finish(5000));

    // The second SIGINT kills the tool: a crash exit whose code the test expects to be the signal
    // number, not a normal exit with a status of the tool's own.
    QCOMPARE(r.cli.exitStatus(), QProcess::CrashExit);
    QCOMPARE(r.cli.exitCode(), SIGINT);
    QCOMPARE(r.cli.standardOutput(), QByteArray());
    // Killed before writing, so the -o file was never created.
    QVERIFY(!QFile::exists(out));
    const QByteArray sent = transcriptAfterClose(r.sim);
    QVERIFY2(!sent.contains(kKesa1), sent.constData()); // no closing step ran
    QVERIFY(r.sim.eventCount("closed") == 1);             // the system closed the port behind it
}

// The instrument stays silent for 60 s, longer than the tool waits for the start mark; finish gets
// 30 s so that the tool's own timeout can run out first.
void TestCliTransfer::startMarkTimeout()
{
    QTemporaryDir dir;
    SimulatedTransfer r;
    const QString out = dir.filePath("fx.mes");
    QVERIFY2(r.start({"fx-2400", "--pause", "60000"}, {"-o", out}), qPrintable(r.error));
    QVERIFY(r.cli.finish(30000));

    QCOMPARE(r.cli.exitStatus(), QProcess::NormalExit);
    // Exit code 3 marks the missing start mark, as against 4 for a reception stopped by the user.
    QCOMPARE(r.cli.exitCode(), 3);
    QVERIFY2(r.cli.standardError().contains("Kein Startzeichen"), r.cli.standardError().constData());
    QVERIFY(!QFile::exists(out));
    // An empty transcript: nothing is sent to this instrument even when the tool gives up.
    QCOMPARE(transcriptAfterClose(r.sim), QByteArray());
}

// An empty base stands for an absolute path inside the temporary folder; the other bases are
// relative to the tool's working directory.
void TestCliTransfer::blockFilesBesideTheDocument_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("base");
    QTest::newRow("orba-scan, relative base") << "orba-scan" << "Probe.mes";
    QTest::newRow("tembo-master, absolute base") << "tembo-master" << "";
    QTest::newRow("fx-2400, base in a folder with blanks") << "fx-2400" << "Mess daten/Stahl";
}

void TestCliTransfer::blockFilesBesideTheDocument()
{
    QFETCH(QString, id);
    QFETCH(QString, base);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Mess daten"));
    // absoluteFilePath leaves an absolute base as it is and joins a relative one to the folder,
    // e.g. "Mess daten/Stahl" becomes "<dir>/Mess daten/Stahl".
    const QString baseArgument = base.isEmpty() ? dir.filePath("Probe") : base;
    const QString basePath = QDir(dir.path()).absoluteFilePath(baseArgument);

    SimulatedTransfer r;
    // The third argument to start is the tool's working directory, so the relative base and
    // "alles.mes" land in the temporary folder.
    QVERIFY2(r.start({id, "--from", fixturePath("block_printout.txt"), "--end", "--pause", "300"},
                     {"--blocks", baseArgument, "-o", "alles.mes"}, dir.path()),
             qPrintable(r.error));
    QVERIFY(r.cli.finish());

    QVERIFY2(r.cli.exitCode() == 0, r.cli.standardError().constData());
    QCOMPARE(fileBytes(dir.filePath("alles.mes")), fixture("block_printout.mes"));
    // Block files are named base(1).mes, base(2).mes, ..., counting from 1; the printout holds
    // three whole blocks.
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(fileBytes(QStringLiteral("%1(%2).mes").arg(basePath).arg(i)),
                 fixture(QStringLiteral("block_printout(%1).mes").arg(i)));
    QVERIFY(!QFile::exists(basePath + "(4).mes")); // the lines after the last separator
    QVERIFY(!QFile::exists(basePath));             // the base only names the files
}

// Without --blocks the tool writes nothing to its working directory; the document goes to standard
// output only.
void TestCliTransfer::noBlockFilesWithoutBase()
{
    QTemporaryDir dir;
    SimulatedTransfer r;
    QVERIFY2(r.start({"tembo-master", "--from", fixturePath("block_printout.txt"), "--end", "--pause", "300"}, {},
                     dir.path()),
             qPrintable(r.error));
    QVERIFY(r.cli.finish());
    QCOMPARE(r.cli.exitCode(), 0);
    QCOMPARE(r.cli.standardOutput(), fixture("block_printout.mes"));
    // AllEntries also lists folders, so not even an empty folder may appear.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The base lies in a folder that does not exist, so the first block file cannot be created; the
// tool exits with 1 and names that file.
void TestCliTransfer::blockFileThatCannotBeWritten()
{
    QTemporaryDir dir;
    const QString base = dir.filePath("fehlt/Probe");
    SimulatedTransfer r;
    QVERIFY2(r.start({"fx-2400", "--from", fixturePath("block_printout.txt"), "--end", "--pause", "300"},
                     {"--blocks", base}),
             qPrintable(r.error));
    QVERIFY(r.cli.finish());
    QCOMPARE(r.cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(r.cli.exitCode(), 1);
    QVERIFY2(r.cli.standardError().contains((base + "(1).mes").toUtf8()), r.cli.standardError().constData());
    QCOMPARE(r.cli.standardOutput(), fixture("block_printout.mes")); // the list itself is not lost
}

// The old file is longer than the new document, so any byte of it left behind would show up as a
// tail of "x" after the fixture.
void TestCliTransfer::outputFileIsWrittenWhole()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("Probe A.mes");
    {
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x')); // longer than the new document
    }
    SimulatedTransfer r;
    QVERIFY2(r.start({"luxa-radio", "--from", fixturePath("readings.txt"), "--end", "--pause", "300"}, {"-o", out}),
             qPrintable(r.error));
    QVERIFY(r.cli.finish());
    QCOMPARE(r.cli.exitCode(), 0);
    // With -o the document goes only to the file; standard output stays empty.
    QCOMPARE(r.cli.standardOutput(), QByteArray());
    QCOMPARE(fileBytes(out), fixture("readings.mes"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Probe A.mes"}); // no temporary left
}

// The folder named in the path does not exist, so the document cannot be written; the message must
// name the full path.
void TestCliTransfer::outputFileThatCannotBeWritten()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("fehlt/Probe.mes");
    SimulatedTransfer r;
    QVERIFY2(r.start({"tembo-fn", "--from", fixturePath("readings.txt"), "--end", "--pause", "300"}, {"-o", out}),
             qPrintable(r.error));
    QVERIFY(r.cli.finish());
    QCOMPARE(r.cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(r.cli.exitCode(), 1);
    QVERIFY2(r.cli.standardError().contains(out.toUtf8()), r.cli.standardError().constData());
    QVERIFY(r.cli.standardError().contains("kann nicht geschrieben werden"));
    QCOMPARE(r.cli.standardOutput(), QByteArray());
}

void TestCliTransfer::unplugKeepsWhatCame_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("unplugAfter");
    QTest::addColumn<int>("blockFiles");
    QTest::newRow("fxu-st") << "fxu-st" << "readings.txt" << 4 << 0;
    // block_printout.txt: blocks end at lines 3, 7 and 8
    QTest::newRow("tembo-master in block 2") << "tembo-master" << "block_printout.txt" << 5 << 1;
    QTest::newRow("orba-scan after block 3") << "orba-scan" << "block_printout.txt" << 9 << 3;
    QTest::newRow("fx-2400 before the first separator") << "fx-2400" << "block_printout.txt" << 2 << 0;
}

// The cable is pulled: exit 1 with the message, the lines that came as the
// document, and every block that came whole as its file.
void TestCliTransfer::unplugKeepsWhatCame()
{
    QFETCH(QString, id);
    QFETCH(QString, fixture);
    QFETCH(int, unplugAfter);
    QFETCH(int, blockFiles);

    QTemporaryDir dir;
    const QString base = dir.filePath("Probe");
    SimulatedTransfer r;
    QVERIFY2(r.start({id, "--from", fixturePath(fixture), "--pause", "300", "--unplug-after",
                      QString::number(unplugAfter)},
                     {"--blocks", base}),
             qPrintable(r.error));
    // The tool ends first; the wait for the unplugged event only confirms that the simulator cut
    // the line and the tool did not stop earlier on its own.
    QVERIFY(r.cli.finish(10000));
    QVERIFY(r.sim.waitForEvent("unplugged"));

    QCOMPARE(r.cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(r.cli.exitCode(), 1);
    QByteArray expected;
    // The local column named fixture hides the function, so the function is called by its full
    // name; the expected document is the first unplugAfter lines, each ended by "\r\n", then one
    // empty line.
    for (const QByteArray &line : kalvento::test::fixture(fixture).split('\n').mid(0, unplugAfter))
        expected += line + "\r\n";
    QCOMPARE(r.cli.standardOutput(), expected + "\r\n");
    // The error message must name the port that was lost, here the simulator's slave path.
    QVERIFY2(r.cli.standardError().contains(r.sim.slavePath().toUtf8()), r.cli.standardError().constData());
    // Only whole blocks get a file: a block cut off by the unplug produces none.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), blockFiles);
    for (int i = 1; i <= blockFiles; ++i)
        QCOMPARE(fileBytes(QStringLiteral("%1(%2).mes").arg(base).arg(i)),
                 kalvento::test::fixture(QStringLiteral("block_printout(%1).mes").arg(i)));
}

// Each row gives the arguments and a fragment the usage message must contain; every row must end
// with exit code 2.
void TestCliTransfer::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown instrument") << QStringList{"transfer", "tembo-xl", "--device", "/dev/null"}
                                        << QByteArray("„tembo-xl“");
    QTest::newRow("no instrument") << QStringList{"transfer"} << QByteArray("Kein Ger\xc3\xa4t");
    QTest::newRow("port and device") << QStringList{"transfer", "fx-120", "--port", "1", "--device", "/dev/null"}
                                     << QByteArray("--device");
    QTest::newRow("no command") << QStringList{} << QByteArray("Kein Befehl");
}

void TestCliTransfer::badUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    CliProcess cli;
    QVERIFY2(cli.start(arguments), qPrintable(cli.errorString()));
    QVERIFY(cli.finish());
    QCOMPARE(cli.exitCode(), 2);
    const QByteArray err = cli.standardError();
    // Every usage error starts with the tool's name and points to the usage line ("Aufruf").
    QVERIFY2(err.startsWith("kalvento-cli: ") && err.contains(message), err.constData());
    QVERIFY2(err.contains("Aufruf"), err.constData());
    QCOMPARE(cli.standardOutput(), QByteArray());
}

// The device path lies in a fresh temporary folder and so does not exist; opening it fails with
// exit code 1 and a message naming the path.
void TestCliTransfer::missingDevice()
{
    QTemporaryDir dir;
    const QString device = dir.filePath("ttyUSB9");
    const QString out = dir.filePath("a.mes");
    CliProcess cli;
    QVERIFY2(cli.start({"transfer", "tembo-st", "--device", device, "-o", out}), qPrintable(cli.errorString()));
    QVERIFY(cli.finish());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
    const QByteArray err = cli.standardError();
    QVERIFY2(err.contains(device.toUtf8()) && err.contains("Die Schnittstelle"), err.constData());
    QCOMPARE(cli.standardOutput(), QByteArray());
    QVERIFY(!QFile::exists(out)); // nothing came, so no document of nothing
}

// The transfer help appears in two rows so that two separate fragments of it are checked.
void TestCliTransfer::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("holds");
    QTest::newRow("general") << QStringList{"--help"} << QByteArray("kalvento-cli ports");
    QTest::newRow("transfer") << QStringList{"transfer", "--help"} << QByteArray("  kvr-st2 ");
    QTest::newRow("transfer: nothing received") << QStringList{"transfer", "--help"}
                                                << QByteArray("  4  beendet, bevor eine Zeile kam");
    QTest::newRow("ports") << QStringList{"ports", "-h"} << QByteArray("COM16");
}

void TestCliTransfer::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, holds);
    CliProcess cli;
    QVERIFY2(cli.start(arguments), qPrintable(cli.errorString()));
    QVERIFY(cli.finish());
    // Help is no error: exit code 0, the text on standard output and nothing on standard error.
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY2(cli.standardOutput().contains(holds), cli.standardOutput().constData());
    QCOMPARE(cli.standardError(), QByteArray());
}

QTEST_GUILESS_MAIN(TestCliTransfer)
#include "test_cli_transfer.moc"
