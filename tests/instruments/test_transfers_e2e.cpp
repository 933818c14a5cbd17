// Every transfer end to end: the real serial control on a pseudo-terminal, the
// instrument simulator on the other side, a window without widgets.

#include "headless_view.h"
#include "instruments/block_split.h"
#include "instruments/receiver.h"
#include "instruments/session.h"
#include "instruments/transfer.h"
#include "platform/serial_port.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_process.h"
#include "timed_comm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvento;
using namespace kalvento::test;

namespace {

// Built once and used twice: as the shared variables a transfer sends, and as the bytes the
// simulator's transcript must contain.
const QByteArray kKes10 = Uchtest::deviceCommand("$kes10");
const QByteArray kKesa1 = Uchtest::deviceCommand("$kesa1");

// Returns "<missing>" rather than an empty array, so a missing file never equals an expected empty
// content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Splits on '\n' and drops the empty element after a trailing newline, so "a\nb\n" gives {"a",
// "b"}.
QList<QByteArray> fixtureLines(const QString &name)
{
    QList<QByteArray> lines = readFile(QFINDTESTDATA("fixtures/" + name)).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Port "1" plus both device commands. Each test then points the control at its own pseudo-terminal
// path.
Uchtest sharedVariables()
{
    Uchtest shared;
    shared.ComPortNr = QStringLiteral("1");
    shared.CmdKes10 = kKes10;
    shared.CmdKesa1 = kKesa1;
    return shared;
}

// Escape once the simulator has sent everything and nothing came for a while.
std::function<bool()> escapeWhenPlayed(SimProcess &sim, const HeadlessView &view)
{
    // Throttles the check: the returned function answers false until 20 ms have passed since its
    // last real check.
    auto checked = std::make_shared<QElapsedTimer>();
    checked->start();
    // Counted from when the simulator reported every line sent: that report can
    // come before the program has taken the first line, on a loaded machine.
    auto sinceSent = std::make_shared<QElapsedTimer>();
    return [&sim, &view, checked, sinceSent] {
        if (checked->elapsed() < 20)
            return false;
        checked->restart();
        // sinceSent starts only when the simulator first reports a "played" event. Until then
        // Escape is never pressed.
        if (!sinceSent->isValid()) {
            if (sim.eventCount(QStringLiteral("played")) < 1)
                return false;
            sinceSent->start();
        }
        // Both 300 ms conditions must hold. Time since sending alone could end the transfer before
        // the program has read the last line.
        return sinceSent->elapsed() > 300 && view.quietMs() > 300;
    };
}

} // namespace

class TestTransfersEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyInstrument_data();
    void everyInstrument();
    void orbaScanRunsUnderXonXoffAndEndsWithout();
    void escapeBeforeAnyData_data();
    void escapeBeforeAnyData();
    void deviceUnpluggedInTheMiddle();
    void cablePulledDuringABlockPrintout_data();
    void cablePulledDuringABlockPrintout();
    void portHeldElsewhere_data();
    void portHeldElsewhere();
};

void TestTransfersEndToEnd::initTestCase()
{
    // Fails the whole run at once when the simulator program is missing, instead of failing every
    // row.
    QVERIFY2(QFile::exists(SimProcess::program()), qPrintable(SimProcess::program()));
}

void TestTransfersEndToEnd::everyInstrument_data()
{
    using L = QList<QByteArray>;
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<L>("lines");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("blockFiles");
    // Passed to the simulator as its --pause argument.
    QTest::addColumn<QString>("pause");

    const L readings = fixtureLines("readings.txt");
    const L blocks = fixtureLines("blocks.txt");
    // With CR LF lines, only the CR ends an entry, so the LF opens the next one: {"a", "b"}
    // becomes {"a", "\nb"}.
    L lfFirst = readings;
    for (qsizetype i = 1; i < lfFirst.size(); ++i)
        lfFirst[i].prepend('\n');
    // Bytes from 127 up stay inside a line (units such as \xb5m); at a line's
    // start they are line noise and dropped.
    L highBytes = fixtureLines("high-bytes.txt");
    // The fixture's last line is expected to come out as " x".
    highBytes.last() = " x";
    const QByteArray none;
    // tembo-st and kvr-st2 write "T4" followed by the closing command.
    const QByteArray st = "T4" + kKesa1;

    QTest::newRow("tembo-fn") << "tembo-fn" << QStringList() << "readings.txt" << readings << none << 0 << "150";
    QTest::newRow("fx-120") << "fx-120" << QStringList() << "readings.txt" << readings << none << 0 << "150";
    QTest::newRow("fxu-st") << "fxu-st" << QStringList() << "readings.txt" << readings << none << 0 << "150";
    QTest::newRow("luxa-radio") << "luxa-radio" << QStringList() << "readings.txt" << readings << none << 0 << "150";
    QTest::newRow("tembo-st") << "tembo-st" << QStringList() << "readings.txt" << readings << st << 0 << "150";
    QTest::newRow("kvr-st2") << "kvr-st2" << QStringList() << "readings.txt" << readings << st << 0 << "150";
    // One kKes10 for each request the program sent, then kKesa1 once. Answering after three
    // requests therefore means three kKes10.
    QTest::newRow("luxa-cable, answer to the first request")
        << "luxa-cable" << QStringList() << "readings.txt" << readings << kKes10 + kKesa1 << 0 << "700";
    QTest::newRow("luxa-cable, answer to the third request")
        << "luxa-cable" << QStringList({"--answer-after", "3"}) << "readings.txt" << readings
        << kKes10 + kKes10 + kKes10 + kKesa1 << 0 << "700";
    QTest::newRow("orba-scan") << "orba-scan" << QStringList() << "blocks.txt" << blocks << none << 2 << "150";
    QTest::newRow("tembo-master") << "tembo-master" << QStringList() << "blocks.txt" << blocks << none << 2 << "150";
    QTest::newRow("fx-2400") << "fx-2400" << QStringList() << "blocks.txt" << blocks << none << 2 << "150";
    QTest::newRow("tembo-fn with CR LF lines: the LF begins each later entry")
        << "tembo-fn" << QStringList({"--line-end", "crlf"}) << "readings.txt" << lfFirst << none << 0 << "150";
    QTest::newRow("bytes from 127 up kept inside a line, dropped at its start")
        << "fxu-st" << QStringList() << "high-bytes.txt" << highBytes << none << 0 << "150";
    QTest::newRow("tembo-master, 1,500 bytes of noise before the mark")
        << "tembo-master" << QStringList({"--noise", "1500"}) << "blocks.txt" << blocks << none << 2 << "150";
    QTest::newRow("tembo-master, the mark's line end in the same write")
        << "tembo-master" << QStringList({"--mark-line-end"}) << "blocks.txt" << blocks << none << 2 << "150";
    QTest::newRow("fx-2400, noise, then the mark with its line end")
        << "fx-2400" << QStringList({"--noise", "200", "--mark-line-end"}) << "blocks.txt" << blocks << none << 2
        << "150";
    QTest::newRow("orba-scan, noise before the first line")
        << "orba-scan" << QStringList({"--noise", "300"}) << "blocks.txt" << blocks << none << 2 << "150";
    QTest::newRow("fxu-st, noise before the first line")
        << "fxu-st" << QStringList({"--noise", "300"}) << "readings.txt" << readings << none << 0 << "150";
}

// Drives the real serial control against the simulator. TimedComm stamps each send with its time,
// so the spacing of requests can be checked afterwards.
void TestTransfersEndToEnd::everyInstrument()
{
    QFETCH(QString, instrument);
    QFETCH(QStringList, simArguments);
    QFETCH(QString, fixture);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, written);
    QFETCH(int, blockFiles);
    QFETCH(QString, pause);

    QTemporaryDir dir;
    SimProcess sim;
    QVERIFY2(sim.start(QStringList{instrument, "--from", QFINDTESTDATA("fixtures/" + fixture), "--pause", pause}
                       + simArguments),
             qPrintable(sim.errorString()));
    SerialPortControl control(dir.path());
    control.setDevicePath(sim.slavePath());
    TimedComm comm(control);
    HeadlessView view;
    view.blockFileAnswer = dir.filePath(QStringLiteral("Probe.mes"));
    // The transfer ends only through Escape, pressed once everything has played and the view has
    // gone quiet.
    view.escapeWhen = escapeWhenPlayed(sim, view);
    Uchtest shared = sharedVariables();
    TransferContext context{comm, view, shared, dir.path()};

    const TransferResult result = runTransfer(*instrumentFromId(instrument), context);

    QCOMPARE(view.errors, QStringList());
    QCOMPARE(result, TransferResult::Completed);
    QCOMPARE(view.list, lines);
    QVERIFY(view.listVisible);
    QVERIFY(view.clipboardVisible);
    QVERIFY(!view.menusLocked);
    QVERIFY(!control.portOpen());
    QCOMPARE(control.handshaking(), 0);

    // Waits until the simulator has seen the port closed before its transcript is read. Otherwise
    // the last write could still be in flight.
    QVERIFY(sim.waitForClosed());
    if (!written.isEmpty())
        QVERIFY(sim.waitForTranscript(written));
    QCOMPARE(sim.transcript(), written);
    // the requests went out at least 500 ms apart
    for (qsizetype i = 1; i < comm.sent.size(); ++i)
        if (comm.sent.at(i).data == kKes10)
            QVERIFY2(comm.sent.at(i).atMs - comm.sent.at(i - 1).atMs >= 500,
                     qPrintable(QString::number(comm.sent.at(i).atMs - comm.sent.at(i - 1).atMs)));

    // Block files are named after the answer with "(n).mes" appended, so counting "Probe.mes("
    // counts them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("Probe.mes(")).size(), blockFiles);
    if (blockFiles > 0) {
        QCOMPARE(view.blockFileFolder, dir.path() + QStringLiteral("/mes"));
        // The file holds the block followed by "\r\n". The block itself already ends with the
        // separator and its own CR LF.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Probe.mes(1).mes"))), shared.Blocks.at(0) + "\r\n");
        QCOMPARE(shared.Blocks.at(0), QByteArray("Block 1\r\n   1      42.5 um\r\n   2      43.0 um\r\n")
                                          + kBlockSeparator + "\r\n");
    }
    // stop() returns the simulator's exit code. 0 means it saw nothing unexpected.
    QCOMPARE(sim.stop(), 0);
}

// The simulator answering by what it sees on the line picks ORBA-SCAN only when
// the program set XON/XOFF; reads happened under XON/XOFF and it is off afterwards.
void TestTransfersEndToEnd::orbaScanRunsUnderXonXoffAndEndsWithout()
{
    QTemporaryDir dir;
    SimProcess sim;
    // "--auto" leaves it to the simulator to choose the instrument from the line settings. The
    // events must name orba-scan and nothing else.
    QVERIFY2(sim.start({"--auto", "--from", QFINDTESTDATA("fixtures/blocks.txt"), "--pause", "150"}),
             qPrintable(sim.errorString()));
    SerialPortControl control(dir.path());
    control.setDevicePath(sim.slavePath());
    TimedComm comm(control);
    HeadlessView view;
    view.escapeWhen = escapeWhenPlayed(sim, view);
    Uchtest shared = sharedVariables();
    TransferContext context{comm, view, shared, dir.path()};

    QCOMPARE(runTransfer(Instrument::OrbaScan, context), TransferResult::Completed);
    QVERIFY(sim.waitForEvent(QStringLiteral("auto")));
    QCOMPARE(sim.events().filter(QStringLiteral("auto ")), QStringList({"auto orba-scan"}));
    QCOMPARE(view.list, fixtureLines("blocks.txt"));
    QCOMPARE(comm.handshakingSeenOnInput, QList<int>({1}));
    QCOMPARE(control.handshaking(), 0);
    QCOMPARE(sim.stop(), 0);
}

void TestTransfersEndToEnd::escapeBeforeAnyData_data()
{
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<QByteArray>("written");
    // Expected transcripts: tembo-st and kvr-st2 write "T4" and the closing command, luxa-cable
    // one request and the closing command, the rest write nothing.
    for (const Instrument i : allInstruments()) {
        const QString id = instrumentId(i);
        QByteArray written;
        if (i == Instrument::TemboST || i == Instrument::KvrST2)
            written = "T4" + kKesa1;
        else if (i == Instrument::LuxaCable)
            written = kKes10 + kKesa1;
        QTest::newRow(qPrintable(id)) << id << written;
    }
}

// The instrument stays silent; Escape ends the transfer cleanly.
void TestTransfersEndToEnd::escapeBeforeAnyData()
{
    QFETCH(QString, instrument);
    QFETCH(QByteArray, written);

    QTemporaryDir dir;
    SimProcess sim;
    // The long pause and the late answer keep the simulator silent for the whole test.
    QVERIFY2(sim.start({instrument, "--pause", "60000", "--answer-after", "1000"}), qPrintable(sim.errorString()));
    SerialPortControl control(dir.path());
    control.setDevicePath(sim.slavePath());
    HeadlessView view;
    view.list = {"old"};
    // Escape as soon as the instrument has noticed the open port
    view.escapeWhen = [&sim] { return sim.eventCount(QStringLiteral("opened")) >= 1; };
    Uchtest shared = sharedVariables();
    // No TimedComm here: this test checks no send times.
    TransferContext context{control, view, shared, dir.path()};

    const TransferResult result = runTransfer(*instrumentFromId(instrument), context);
    const bool startMark = instrument == QLatin1String("tembo-master") || instrument == QLatin1String("fx-2400");
    const bool asking = instrument == QLatin1String("luxa-cable");

    QCOMPARE(result, TransferResult::Completed);
    QCOMPARE(view.errors, QStringList());
    QVERIFY(!view.menusLocked);
    QVERIFY(!control.portOpen());
    QVERIFY(!view.promptVisible && !view.escapeHintVisible && !view.progressVisible && !view.fxuVisible);
    // the list is cleared before reception; the start-mark wait and the asking end before it
    QCOMPARE(view.list, startMark || asking ? QList<QByteArray>{"old"} : QList<QByteArray>{});
    QCOMPARE(view.listVisible, !startMark);
    QCOMPARE(view.clipboardVisible, !startMark);
    QVERIFY(sim.waitForClosed());
    if (!written.isEmpty())
        QVERIFY(sim.waitForTranscript(written.right(8)));
    const QByteArray transcript = sim.transcript();
    if (asking) {
        // as many requests as rounds went by before Escape, then the closing command once
        QVERIFY2(transcript.endsWith(kKesa1), transcript.constData());
        const QByteArray requests = transcript.chopped(kKesa1.size());
        // The requests must be whole repetitions of kKes10. A cut-off command leaves a shorter
        // repetition, so the comparison fails.
        QCOMPARE(requests, kKes10.repeated(requests.size() / kKes10.size()));
    } else {
        QCOMPARE(transcript, written);
    }
    QCOMPARE(sim.stop(), 0);
}

// The cable is pulled after three lines: a message naming the port, the lines
// kept and shown, the menus free, the port closed.
void TestTransfersEndToEnd::deviceUnpluggedInTheMiddle()
{
    QTemporaryDir dir;
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    SerialPortControl control(dir.path());
    control.setDevicePath(pty.slavePath());
    HeadlessView view;
    bool sent = false;
    // The Escape hook drives the pseudo-terminal and always returns false. The first poll writes
    // four readings, and the "4" has no CR, so it never becomes an entry. Once three entries are
    // listed, both ends are closed.
    view.escapeWhen = [&] {
        if (!sent) {
            sent = pty.write("1\r2\r3\r4");
        } else if (view.list.size() == 3 && pty.masterOpen()) {
            pty.closeMaster();
            pty.releaseSlave();
        }
        return false;
    };
    Uchtest shared = sharedVariables();
    TransferContext context{control, view, shared, dir.path()};

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runTransfer(Instrument::TemboFN, context), TransferResult::SerialFailed);
    // The lost device must be noticed within 5 s rather than by waiting for data that never comes.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(view.errors.size(), 1);
    // The message must name the device path of the port.
    QVERIFY2(view.errors.first().contains(pty.slavePath()), qPrintable(view.errors.first()));
    QCOMPARE(view.list, QList<QByteArray>({"1", "2", "3"}));
    QVERIFY(view.listVisible);
    QVERIFY(view.clipboardVisible);
    QVERIFY(!view.menusLocked);
    QVERIFY(!view.promptVisible && !view.progressVisible && !view.escapeHintVisible);
    QVERIFY(!control.portOpen());
}

void TestTransfersEndToEnd::cablePulledDuringABlockPrintout_data()
{
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<int>("unplugAfter");
    QTest::addColumn<int>("blockFiles");
    // blocks.txt: block 1 is lines 1-4, block 2 lines 5-7, then one more line
    QTest::newRow("tembo-master, in block 2") << "tembo-master" << 6 << 1;
    QTest::newRow("tembo-master, after block 2's separator") << "tembo-master" << 7 << 2;
    QTest::newRow("orba-scan under XON/XOFF, in block 2") << "orba-scan" << 5 << 1;
    QTest::newRow("tembo-master, before the first separator") << "tembo-master" << 3 << 0;
}

// The simulator hangs up after some lines: the error is shown and the transfer
// ends as for any serial error; the blocks that arrived whole are offered and
// saved byte for byte, the unfinished tail stays in the list only.
void TestTransfersEndToEnd::cablePulledDuringABlockPrintout()
{
    QFETCH(QString, instrument);
    QFETCH(int, unplugAfter);
    QFETCH(int, blockFiles);

    QTemporaryDir dir;
    SimProcess sim;
    QVERIFY2(sim.start({instrument, "--from", QFINDTESTDATA("fixtures/blocks.txt"), "--pause", "150",
                        "--unplug-after", QString::number(unplugAfter)}),
             qPrintable(sim.errorString()));
    SerialPortControl control(dir.path());
    control.setDevicePath(sim.slavePath());
    HeadlessView view;
    view.blockFileAnswer = dir.filePath(QStringLiteral("Probe.mes"));
    Uchtest shared = sharedVariables();
    // A block from an earlier transfer is preset. The saved files must hold only this transfer's
    // lines.
    shared.Blocks = {"Block of an earlier transfer\r\n"};
    shared.BlockCount = 1;
    TransferContext context{control, view, shared, dir.path()};

    QCOMPARE(runTransfer(*instrumentFromId(instrument), context), TransferResult::SerialFailed);

    QVERIFY(sim.waitForEvent(QStringLiteral("unplugged")));
    QCOMPARE(view.errors.size(), 1);
    QVERIFY2(view.errors.first().contains(sim.slavePath()), qPrintable(view.errors.first()));
    // Every line that arrived, including an unfinished block's lines, is listed.
    const QList<QByteArray> lines = fixtureLines("blocks.txt").mid(0, unplugAfter);
    QCOMPARE(view.list, lines);
    QVERIFY(view.listVisible && view.clipboardVisible && !view.menusLocked);
    QVERIFY(!view.promptVisible && !view.progressVisible && !view.escapeHintVisible);
    QVERIFY(!control.portOpen());
    QCOMPARE(control.handshaking(), 0);
    QVERIFY(shared.DataText.isEmpty());

    // Sorted by name, so Probe.mes(1).mes precedes Probe.mes(2).mes.
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("Probe.mes(*")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), blockFiles);
    if (blockFiles == 0) {
        QCOMPARE(view.errorsAtBlockDialog, -1); // nothing whole: no dialog
        return;
    }
    // the dialog came after the message, with the menus free again
    QCOMPARE(view.errorsAtBlockDialog, 1);
    QVERIFY(!view.menusLockedAtBlockDialog);
    QByteArray saved;
    for (int i = 1; i <= blockFiles; ++i)
        saved += readFile(dir.filePath(QStringLiteral("Probe.mes(%1).mes").arg(i))).chopped(2);
    QByteArray whole;
    for (const QByteArray &line : fixtureLines("blocks.txt").mid(0, blockFiles == 1 ? 4 : 7))
        whole += line + "\r\n";
    QCOMPARE(saved, whole);
}

void TestTransfersEndToEnd::portHeldElsewhere_data()
{
    // One instrument that sends at start, one that asks and one that waits for a start mark.
    QTest::addColumn<Instrument>("instrument");
    QTest::newRow("tembo-st") << Instrument::TemboST;
    QTest::newRow("luxa-cable") << Instrument::LuxaCable;
    QTest::newRow("tembo-master") << Instrument::TemboMaster;
}

void TestTransfersEndToEnd::portHeldElsewhere()
{
    QFETCH(Instrument, instrument);

    QTemporaryDir dir;
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    // A second control opens the same slave first and keeps it open, so the transfer's own open
    // must fail.
    SerialPortControl holder(dir.path());
    holder.setDevicePath(pty.slavePath());
    holder.setPortOpen(true);

    SerialPortControl control(dir.path());
    control.setDevicePath(pty.slavePath());
    HeadlessView view;
    view.list = {"old"};
    Uchtest shared = sharedVariables();
    TransferContext context{control, view, shared, dir.path()};

    QCOMPARE(runTransfer(instrument, context), TransferResult::SerialFailed);
    QCOMPARE(view.errors.size(), 1);
    QVERIFY2(view.errors.first().contains(QLatin1String("belegt")), qPrintable(view.errors.first()));
    QCOMPARE(view.list, QList<QByteArray>{"old"});
    QVERIFY(view.listVisible && view.clipboardVisible && !view.menusLocked);
    QVERIFY(!control.portOpen());
    // The transfer's failed open must not close the other holder's port.
    QVERIFY(holder.portOpen());
    QCOMPARE(pty.readFor(100), QByteArray()); // nothing reached the instrument
}

QTEST_GUILESS_MAIN(TestTransfersEndToEnd)
#include "test_transfers_e2e.moc"
