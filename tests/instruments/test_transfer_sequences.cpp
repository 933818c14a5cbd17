// Every transfer's exact order of port operations and window states, with a
// recording serial control and window. The expected logs live in sequences/.

#include "instruments/transfer.h"
#include "recording_doubles.h"
#include "sequence_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvento;
using namespace kalvento::test;

namespace {

// Twenty underscores. The printout scripts send it as the line that ends a block, and the expected
// lists hold it as an entry of its own.
const QByteArray kSeparator(20, '_');

// Carries what exactSequence needs to set up one Bench: the scripted arrivals, the port's starting
// state, the port text, the injected failure and the answer to the block-file dialog.
struct Scenario {
    Script script;
    bool portAlreadyOpen = false;
    QString comPortNr = QStringLiteral("3");
    // A port operation written as it appears in the log, such as "PortOpen = true" or "Input?".
    // exactSequence hands it to the recording control. Empty in every row that expects no serial
    // failure.
    QString failAt;
    // Counts from 1. With "Input?" and 2, the first read still delivers "12.5\r\n" and only the
    // second read fails, so the list keeps "12.5".
    int failOnOccurrence = 1;
    bool saveBlocks = false; // the block file dialog is answered, not cancelled
};

Scenario scenario(Script script) { Scenario s; s.script = std::move(script); return s; }

// Only these rows set failAt. Each of them expects SerialFailed and exactly one error message.
Scenario failing(Script script, const QString &at, int occurrence = 1)
{
    Scenario s = scenario(std::move(script));
    s.failAt = at;
    s.failOnOccurrence = occurrence;
    return s;
}

// Puts the chunks in the script's waiting list instead of a step. Every row built with it runs a
// block-printout instrument (orba-scan, tembo-master or fx-2400).
Script waiting(QList<QByteArray> chunks, QList<Step> list = {})
{
    Script s = steps(std::move(list));
    s.waiting = std::move(chunks);
    return s;
}

} // namespace

// Needed so Scenario can serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Scenario)

class TestTransferSequences : public QObject {
    Q_OBJECT
private slots:
    void exactSequence_data();
    void exactSequence();
    void startMarkTimeout();
    void programEndingStopsEverything_data();
    void programEndingStopsEverything();
    void radioKeepsTheProgressMaximumOfTheLastTransfer();
};

// Each row names an instrument id, its scenario and the expected log in sequences/. It also gives
// the result as an int, the final list and the line end left in the shared variables.
void TestTransferSequences::exactSequence_data()
{
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<QByteArray>>("list");
    QTest::addColumn<QByteArray>("lineEnd");

    using L = QList<QByteArray>;
    // Results are kept as plain ints so the column stays an int. exactSequence compares them
    // through int(r).
    const int completed = int(TransferResult::Completed);
    const int serialFailed = int(TransferResult::SerialFailed);
    // exactSequence presets the list to {"old"}. A row that expects old asserts that the transfer
    // never cleared or filled it.
    const L old{"old"};
    // fn ends its line with CR alone, matching the "\r" line end expected for tembo-fn and fx-120.
    // crlf and st send the same bytes with CR LF.
    const Scenario fn = scenario(steps({arrive({"12.5\r"})}));
    const Scenario crlf = scenario(steps({arrive({"12.5\r\n"})}));
    const Scenario st = scenario(steps({arrive({"12.5\r\n"})}));
    // Two silent rounds come before the reading, together with answerAfterRequests = 2.
    Scenario luxa = scenario(steps({nothing(), nothing(), arrive({"12.5\r\n"})}));
    luxa.script.answerAfterRequests = 2;
    // saveBlocks stays false, so the block-file dialog is cancelled and all three lines, separator
    // included, stay in the list.
    const Scenario printout = scenario(waiting({"A\r\n", kSeparator + "\r\n", "tail\r\n"}));
    // The bytes before "A" arrive one per chunk and none of them becomes an entry: the expected
    // list is {"A", kSeparator}. saveBlocks answers the dialog, so one block file is written.
    Scenario master = scenario(waiting({"x", "$", "s", "$", "\r\n", "A\r\n", kSeparator + "\r\n"}));
    master.saveBlocks = true;
    Scenario alreadyOpen = scenario(steps({escape()}));
    alreadyOpen.portAlreadyOpen = true;
    // All three port texts below are expected to end in SerialFailed with the list untouched and
    // LineEnd still empty.
    Scenario noNumber = scenario(Script());
    noNumber.comPortNr = QStringLiteral("COM3");
    Scenario beyondRange = scenario(Script()); // "Port.txt" held 1e300
    beyondRange.comPortNr = QStringLiteral("1e+300");
    Scenario hugeText = scenario(Script()); // a 10 MB last line of "Port.txt", through the port dialog
    hugeText.comPortNr = QString(10'000'000, u'7');

    QTest::newRow("tembo-fn") << "tembo-fn" << fn << "tembo-fn.txt" << completed << L{"12.5"} << QByteArray("\r");
    QTest::newRow("fx-120 runs the same transfer")
        << "fx-120" << fn << "tembo-fn.txt" << completed << L{"12.5"} << QByteArray("\r");
    QTest::newRow("fxu-st") << "fxu-st" << crlf << "fxu-st.txt" << completed << L{"12.5"} << QByteArray("\r\n");
    QTest::newRow("luxa-radio") << "luxa-radio" << crlf << "luxa-radio.txt" << completed << L{"12.5"} << QByteArray("\r\n");
    QTest::newRow("tembo-st") << "tembo-st" << st << "tembo-st.txt" << completed << L{"12.5"} << QByteArray("\r\n");
    QTest::newRow("kvr-st2 runs the same transfer")
        << "kvr-st2" << st << "tembo-st.txt" << completed << L{"12.5"} << QByteArray("\r\n");
    QTest::newRow("luxa-cable, answer after the second request")
        << "luxa-cable" << luxa << "luxa-cable.txt" << completed << L{"12.5"} << QByteArray("\r\n");
    QTest::newRow("luxa-cable, Escape while the gauge does not answer")
        << "luxa-cable" << scenario(steps({nothing(), escape()})) << "luxa-cable-escape.txt" << completed << old
        << QByteArray("\r\n");
    QTest::newRow("orba-scan, block files cancelled")
        << "orba-scan" << printout << "orba-scan.txt" << completed << L{"A", kSeparator, "tail"} << QByteArray("\r\n");
    QTest::newRow("tembo-master, start mark, one block saved")
        << "tembo-master" << master << "tembo-master.txt" << completed << L{"A", kSeparator} << QByteArray("\r\n");
    QTest::newRow("fx-2400 runs the same transfer")
        << "fx-2400" << master << "tembo-master.txt" << completed << L{"A", kSeparator} << QByteArray("\r\n");
    QTest::newRow("tembo-master, Escape during the start-mark wait")
        << "tembo-master" << scenario(steps({nothing(), escape()})) << "start-mark-escape.txt" << completed << old
        << QByteArray("\r\n");
    QTest::newRow("port already open")
        << "tembo-fn" << alreadyOpen << "already-open.txt" << completed << L{} << QByteArray("\r");
    // The open itself fails, so the expected LineEnd is empty: the line end is not set before the
    // port opens.
    QTest::newRow("port held by another program")
        << "tembo-st" << failing(Script(), "PortOpen = true") << "port-held.txt" << serialFailed << old
        << QByteArray();
    QTest::newRow("device gone in the middle of reception")
        << "tembo-st" << failing(steps({arrive({"12.5\r\n"}), arrive({"13"})}), "Input?", 2) << "unplugged.txt"
        << serialFailed << L{"12.5"} << QByteArray("\r\n");
    QTest::newRow("device gone during an XON/XOFF printout")
        << "orba-scan" << failing(waiting({"A\r\n"}), "Input?") << "orba-scan-unplugged.txt" << serialFailed << L{}
        << QByteArray("\r\n");
    QTest::newRow("port number that is no number")
        << "fxu-st" << noNumber << "no-port-number.txt" << serialFailed << old << QByteArray();
    QTest::newRow("port number beyond 16 bits")
        << "fxu-st" << beyondRange << "port-number-beyond-range.txt" << serialFailed << old << QByteArray();
    QTest::newRow("huge port text, quoted short")
        << "fxu-st" << hugeText << "port-number-huge.txt" << serialFailed << old << QByteArray();
}

// Configures a Bench from the row and runs the transfer. It compares the recorded log with the
// sequence file, then checks the result, the list, the line end and the state the user is left
// with.
void TestTransferSequences::exactSequence()
{
    QFETCH(QString, instrument);
    QFETCH(Scenario, scenario);
    QFETCH(QString, sequence);
    QFETCH(int, result);
    QFETCH(QList<QByteArray>, list);
    QFETCH(QByteArray, lineEnd);

    // Both the context and the view point at this folder, so any block file or dialog folder stays
    // inside it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Bench b(scenario.script);
    b.comm.open = scenario.portAlreadyOpen;
    b.comm.failAt = scenario.failAt;
    b.comm.failOnOccurrence = scenario.failOnOccurrence;
    b.shared.ComPortNr = scenario.comPortNr;
    b.view.list = {"old"};
    b.context.programFolder = dir.path();
    b.view.programFolder = dir.path();
    // Without an answer the dialog counts as cancelled, as the Scenario field says.
    if (scenario.saveBlocks)
        b.view.blockFileAnswer = dir.filePath(QStringLiteral("Probe.mes"));

    // An unknown id gives an empty result. It fails here, before it is dereferenced.
    const auto which = instrumentFromId(instrument);
    QVERIFY(which);
    const TransferResult r = runTransfer(*which, b.context);

    // QFINDTESTDATA returns an empty string when the file is not found. The failure message then
    // names the missing sequence.
    const QString path = QFINDTESTDATA(QStringLiteral("sequences/") + sequence);
    QVERIFY2(!path.isEmpty(), qPrintable(sequence));
    // sequenceDifference returns an empty string when the log matches the file. Otherwise its text
    // is printed as the failure message.
    const QString difference = sequenceDifference(b.log, readSequence(path));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    QCOMPARE(int(r), result);
    QCOMPARE(b.view.list, list);
    QCOMPARE(b.shared.LineEnd, lineEnd);
    // LineEndLen must track LineEnd: 1 for "\r", 2 for "\r\n", 0 where the transfer failed before
    // setting it.
    QCOMPARE(b.shared.LineEndLen, int(lineEnd.size()));
    // whatever happened, the user is never left with locked menus or an open port
    QVERIFY(!b.view.menusLocked);
    QVERIFY(!b.comm.open);
    QVERIFY(!b.view.fxuVisible);
    QCOMPARE(b.comm.handshaking(), 0);
    // A SerialFailed row must show exactly one message. Every other row shows none.
    QCOMPARE(b.view.errors.size(), result == int(TransferResult::SerialFailed) ? 1 : 0);
}

// No mark in 1101 reads: nothing received, no dialog, list and Clipboard1 stay hidden.
void TestTransferSequences::startMarkTimeout()
{
    // With no Escape once the script has run dry, the wait runs to its limit.
    Script script;
    script.escapeWhenDrained = false;
    Bench b(script);
    b.view.list = {"old"};
    b.view.blockFileAnswer = QStringLiteral("/nonexistent/Probe.mes");

    QCOMPARE(runTransfer(Instrument::TemboMaster, b.context), TransferResult::StartMarkTimeout);

    // Greater than 0 because the window steps are logged before the first read.
    const qsizetype first = b.log.indexOf(QStringLiteral("Input? ''"));
    QVERIFY(first > 0);
    // The slice runs from the first empty read to the last "delay 10", so it covers only the wait.
    const qsizetype last = b.log.lastIndexOf(QStringLiteral("delay 10"));
    const QStringList wait = b.log.mid(first, last + 1 - first);
    QCOMPARE(wait.count(QStringLiteral("Input? ''")), 1101);
    QCOMPARE(wait.count(QStringLiteral("delay 10")), 1101);
    QCOMPARE(wait.count(QStringLiteral("DoEvents")), 1100);
    QCOMPARE(wait.count(QStringLiteral("Escape? no")), 1100);
    // Each round logs a read and a 10 ms delay. DoEvents and the Escape poll come only between
    // rounds. So 1101 reads and delays plus 1100 of each other entry give 1101 * 4 - 2 = 4402.
    QCOMPARE(wait.size(), 1101 * 4 - 2);
    // The two hide steps logged directly before the wait begins.
    QCOMPARE(b.log.mid(first - 2, 2), QStringList({"WarnText1.Visible = false", "stat1.Visible = false"}));
    // After the timeout the closing steps must follow in exactly this order, ending with the port
    // closed.
    QCOMPARE(b.log.mid(last + 1), QStringList({
                                      "Datenscroll1.Visible = false",
                                      "WarnText2.Visible = false",
                                      "WarnText1.Visible = false",
                                      "OutBufferCount = 0",
                                      "MenueFrei",
                                      "RTSEnable = false",
                                      "DTREnable = false",
                                      "PortOpen = false",
                                  }));
    QVERIFY(!b.view.listVisible);
    QVERIFY(!b.view.clipboardVisible);
    QCOMPARE(b.view.list, QList<QByteArray>{"old"});
    QVERIFY(b.shared.DataText.isEmpty());
}

// service chooses at which serviced call the view ends the program. lastBefore is the entry
// expected third from the end of the log, one entry before "  program ends".
void TestTransferSequences::programEndingStopsEverything_data()
{
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("lastBefore");

    Script lines = steps({arrive({"1\r\n"}), arrive({"2\r\n"})});
    QTest::newRow("tembo-st while receiving") << "tembo-st" << lines << 3 << "Escape? no";
    QTest::newRow("tembo-fn while receiving") << "tembo-fn" << lines << 2 << "Escape? no";
    QTest::newRow("fxu-st while the window is drawn") << "fxu-st" << lines << 1 << "FxuText1.Visible = true";
    QTest::newRow("luxa-cable while asking") << "luxa-cable" << steps({nothing(), nothing()}) << 2 << "OutBufferCount = 0";
    // Never presses Escape, so tembo-master is still in the start-mark wait when the program ends.
    Script silent;
    silent.escapeWhenDrained = false;
    QTest::newRow("tembo-master in the start-mark wait") << "tembo-master" << silent << 3 << "delay 10";
    // Two blocks arrive. The program ends at service 6, after the first block file was chosen.
    Script printout = waiting({"A\r\n", kSeparator + "\r\n", "B\r\n", kSeparator + "\r\n"});
    QTest::newRow("orba-scan between two block files") << "orba-scan" << printout << 6 << "Speichern2 'Messdatenfile (*.mes)' '<program>/mes' -> chosen";
}

// A close of the main window during a transfer ends the program: nothing of the
// transfer runs after it, so no closing command is sent and nothing more is written.
void TestTransferSequences::programEndingStopsEverything()
{
    QFETCH(QString, instrument);
    QFETCH(Script, script);
    QFETCH(int, service);
    QFETCH(QString, lastBefore);

    QTemporaryDir dir;
    Bench b(script);
    b.view.programEndsAtService = service;
    b.context.programFolder = dir.path();
    b.view.programFolder = dir.path();
    b.view.blockFileAnswer = dir.filePath(QStringLiteral("P.mes"));
    // ProgramEnding must leave runTransfer as an exception. No result is returned.
    QVERIFY_THROWS_EXCEPTION(ProgramEnding, runTransfer(*instrumentFromId(instrument), b.context));

    QCOMPARE(b.log.last(), QStringLiteral("  program ends"));
    QCOMPARE(b.log.at(b.log.size() - 3), lastBefore);
    QVERIFY(!b.comm.written.contains("$kesa1"));
    // orba-scan is exempt because its program end comes at the block-file dialog, which the
    // end-to-end tests show runs with the menus already free.
    QVERIFY(b.view.menusLocked || instrument == QLatin1String("orba-scan"));
    QVERIFY(b.view.errors.isEmpty());
    if (instrument == QLatin1String("orba-scan")) {
        // The chosen name P.mes gets "(1).mes" appended for the first block. Only that one file
        // exists when the program ends.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"P.mes(1).mes"}));
        QCOMPARE(b.comm.handshaking(), 1); // the shutdown closes the port, nothing else runs
    }
}

// The radio transfer sets no maximum: after the cable transfer (50) it wraps at 50.
void TestTransferSequences::radioKeepsTheProgressMaximumOfTheLastTransfer()
{
    // The cable transfer runs first only to leave its progress maximum of 50 behind in the shared
    // view.
    Script script = steps({nothing(), escape()});
    script.answerAfterRequests = 1;
    Bench b(script);
    QCOMPARE(runTransfer(Instrument::LuxaCable, b.context), TransferResult::Completed);
    QCOMPARE(b.view.progressMax, 50);

    // 51 lines, one more than the maximum. The counter reaches 50 and wraps, so progressVal ends
    // at 1.
    QList<Step> lines;
    for (int i = 1; i <= 51; ++i)
        lines << arrive({"L" + QByteArray::number(i) + "\r\n"});
    // The same Bench is reused so the view keeps progressMax. Only the script, the Escape count
    // and the log are reset.
    b.script = steps(lines);
    b.view.escapePolls = 0;
    b.log.clear();
    const QByteArray writtenBefore = b.comm.written;
    // The cable transfer wrote one request and the closing command. The radio transfer must add
    // nothing to this.
    QCOMPARE(writtenBefore, Uchtest::deviceCommand("$kes10") + Uchtest::deviceCommand("$kesa1"));
    QCOMPARE(runTransfer(Instrument::LuxaRadio, b.context), TransferResult::Completed);
    QCOMPARE(b.view.progressMax, 50);
    QCOMPARE(b.view.progressVal, 1);
    QCOMPARE(b.view.list.size(), 51);
    QVERIFY(!b.log.contains(QStringLiteral("Datenscroll1.Max = 50")));
    QCOMPARE(b.comm.written, writtenBefore); // the radio transfer never writes
}

QTEST_GUILESS_MAIN(TestTransferSequences)
#include "test_transfer_sequences.moc"
