// kalvento-sim as a process, driven from the program's side of a real pty by a
// plain POSIX client: what each instrument waits for and sends, the cable
// LUXA-SCAN's request counting, the transcript, the port link, --auto.

#include "slave_client.h"
#include "tests/support/sim_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using kalvento::test::SimProcess;
using kalvento::test::SlaveClient;

namespace {

const QString kReadings = QStringLiteral(SIM_DATA_DIR "/readings.txt");
// The lines of readings.txt as the simulator sends them, without line ends.
const QList<QByteArray> kLines{"12.5 um", "13.0 um", "\xb5m 14.2", QByteArray(20, '_'), "", "15.1 um"};
const QByteArray Cr("\r");
const QByteArray CrLf("\r\n");
const QByteArray Kes10("$kes10\n\r");
const QByteArray Kesa1("$kesa1\n\r");

QByteArray withEnds(const QByteArray &lineEnd)
{
    QByteArray all;
    for (const QByteArray &line : kLines)
        all += line + lineEnd;
    return all;
}

SlaveClient::Line line(int baud, int stopBits = 1, bool xonXoff = false)
{
    return {baud, stopBits, xonXoff};
}

} // namespace

class TestSimTransfers : public QObject {
    Q_OBJECT
private slots:
    void instrument_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<bool>("xonXoff");
        QTest::addColumn<QByteArray>("trigger");  // what the program sends first
        QTest::addColumn<QByteArray>("before");   // what comes before the lines
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<bool>("closing");         // the program ends with "$kesa1" LF CR
        QTest::newRow("orba-scan") << "orba-scan" << 38400 << 1 << true << QByteArray() << QByteArray() << CrLf << false;
        QTest::newRow("tembo-master") << "tembo-master" << 38400 << 1 << false << QByteArray() << QByteArray("$s$") << CrLf << false;
        QTest::newRow("fx-2400") << "fx-2400" << 38400 << 1 << false << QByteArray() << QByteArray("$s$") << CrLf << false;
        QTest::newRow("luxa-cable") << "luxa-cable" << 9600 << 1 << false << Kes10 << QByteArray("\x06") << CrLf << true;
        QTest::newRow("luxa-radio") << "luxa-radio" << 1200 << 1 << false << QByteArray() << QByteArray() << CrLf << false;
        QTest::newRow("tembo-fn") << "tembo-fn" << 1200 << 1 << false << QByteArray() << QByteArray() << Cr << false;
        QTest::newRow("fx-120") << "fx-120" << 1200 << 1 << false << QByteArray() << QByteArray() << Cr << false;
        QTest::newRow("tembo-st") << "tembo-st" << 9600 << 1 << false << QByteArray("T4") << QByteArray() << CrLf << true;
        QTest::newRow("kvr-st2") << "kvr-st2" << 9600 << 1 << false << QByteArray("T4") << QByteArray() << CrLf << true;
        QTest::newRow("fxu-st") << "fxu-st" << 1200 << 2 << false << QByteArray() << QByteArray() << CrLf << false;
    }
    void instrument()
    {
        QFETCH(QString, id);
        QFETCH(int, baud);
        QFETCH(int, stopBits);
        QFETCH(bool, xonXoff);
        QFETCH(QByteArray, trigger);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, lineEnd);
        QFETCH(bool, closing);

        SimProcess sim;
        QVERIFY2(sim.start({id, "--from", kReadings, "--pause", "800"}), qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY2(client.open(sim.slavePath(), line(baud, stopBits, xonXoff)), qPrintable(client.errorString()));
        QVERIFY(sim.waitForOpened());
        // Nothing before the send key is pressed (the pause), nothing before the command.
        QCOMPARE(client.readFor(trigger.isEmpty() ? 300 : 1200), QByteArray());

        client.write(trigger);
        const QByteArray expected = before + withEnds(lineEnd);
        QCOMPARE(client.read(expected.size()), expected);
        QVERIFY(sim.waitForPlayed());
        QCOMPARE(sim.events().filter("played"), QStringList{"played 6"});
        QCOMPARE(client.readFor(100), QByteArray());

        if (closing) {
            client.write(Kesa1);
            QVERIFY(sim.waitForEvent("command $kesa1"));
        }
        client.close();
        QVERIFY(sim.waitForClosed());
        QCOMPARE(sim.transcript(), trigger + (closing ? Kesa1 : QByteArray()));
        QCOMPARE(sim.stop(), 0);
    }

    void generatedPrintoutArrivesInBlocks()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"tembo-master", "--lines", "3", "--blocks", "4", "--pause", "50"}),
                 qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY(client.open(sim.slavePath(), line(38400)));
        QVERIFY(sim.waitForPlayed());
        const QByteArray got = client.readFor(200);
        QVERIFY(got.startsWith("$s$Block 1\r\n   1 "));
        QCOMPARE(got.count(QByteArray(20, '_') + CrLf), 4);
        QVERIFY(got.endsWith(QByteArray(20, '_') + CrLf));
        QCOMPARE(sim.events().filter("played"), QStringList{"played 24"});
    }

    void extras_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray junk("\xFF\xFE\x80\xA7");
        QByteArray junked;
        for (qsizetype i = 0; i < kLines.size(); ++i)
            junked += kLines[i] + CrLf + (i % 2 == 1 ? junk : QByteArray());
        QTest::newRow("End and 26") << QStringList{"--end", "--eof"} << withEnds(CrLf) + "End\r\n\x1a";
        QTest::newRow("one byte per write") << QStringList{"--chunk", "1"} << withEnds(CrLf);
        QTest::newRow("junk after every 2nd line, 3 bytes per write")
            << QStringList{"--junk", "2", "--chunk", "3"} << junked;
        QTest::newRow("CR for a CR LF instrument") << QStringList{"--line-end", "cr"} << withEnds(Cr);
    }
    void extras()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expected);
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"luxa-radio", "--from", kReadings, "--pause", "50"} + arguments),
                 qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY(client.open(sim.slavePath(), line(1200)));
        QCOMPARE(client.read(expected.size()), expected);
        QVERIFY(sim.waitForPlayed());
        QCOMPARE(client.readFor(100), QByteArray());
    }

    // The cable is pulled after N lines: they arrive whole, then the line hangs up
    // and the simulator ends (also with --auto), taking its port link along.
    void unplugAfterLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("lines");
        QTest::newRow("fxu-st after 2 lines")
            << QStringList{"fxu-st", "--unplug-after", "2"} << 1200 << QByteArray("12.5 um\r\n13.0 um\r\n") << 2;
        QTest::newRow("--auto tembo-master after 0 lines, behind noise and the mark")
            << QStringList{"--auto", "--unplug-after", "0", "--noise", "4", "--mark-line-end"} << 38400
            << QByteArray(QByteArray("$s$\r\n").prepend(QByteArray(4, '?'))) << 0;
        QTest::newRow("more asked than there are: after the last")
            << QStringList{"luxa-radio", "--unplug-after", "99"} << 1200 << withEnds(CrLf) << 6;
    }
    void unplugAfterLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, baud);
        QFETCH(QByteArray, expected);
        QFETCH(int, lines);
        QTemporaryDir folder;
        const QString link = folder.filePath("ports/COM5");
        SimProcess sim;
        QVERIFY2(sim.start(arguments + QStringList{"--from", kReadings, "--pause", "300", "--link", link}),
                 qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY(client.open(link, line(baud, baud == 1200 ? 2 : 1)));
        QByteArray got = client.read(expected.size());
        if (expected.startsWith("????")) // the noise: 4 bytes from 127 up
            for (qsizetype i = 0; i < 4 && i < got.size(); ++i)
                if (quint8(got.at(i)) >= 127)
                    got[i] = '?';
        QCOMPARE(got, expected);
        QVERIFY(client.waitForHangUp());
        QCOMPARE(sim.waitForExit(), 0);
        QCOMPARE(sim.events().filter("unplugged"), QStringList{"unplugged " + QString::number(lines)});
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void cableAnswersTheKthRequest()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"luxa-cable", "--from", kReadings, "--answer-after", "3", "--pause", "100"}),
                 qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY(client.open(sim.slavePath(), line(9600)));
        client.write(Kes10);
        QCOMPARE(client.readFor(400), QByteArray());
        // A request in pieces counts as one.
        client.write("$ke");
        client.write("s10\n");
        client.write("\r");
        QCOMPARE(client.readFor(400), QByteArray());
        QVERIFY(sim.waitForEvent("command $kes10", 2));
        client.write(Kes10);
        QCOMPARE(client.read(1), QByteArray("\x06"));
        QCOMPARE(client.read(withEnds(CrLf).size()), withEnds(CrLf));
        // the simulator reports its answer after sending it: wait for the report
        QVERIFY(sim.waitForEvent("answered"));
        QCOMPARE(sim.eventCount("command $kes10"), 3);
        QCOMPARE(sim.eventCount("answered"), 1);
        client.write(Kesa1);
        QVERIFY(sim.waitForEvent("command $kesa1"));
        client.close();
        QVERIFY(sim.waitForClosed());

        // The count starts again with every transfer.
        QVERIFY(client.open(sim.slavePath(), line(9600)));
        client.write(Kes10 + Kes10);
        QCOMPARE(client.readFor(500), QByteArray());
        client.write(Kes10);
        QCOMPARE(client.read(1), QByteArray("\x06"));
        QVERIFY(sim.waitForEvent("answered", 2));
        QCOMPARE(sim.eventCount("answered"), 2);
        QCOMPARE(sim.transcript(), Kes10.repeated(3) + Kesa1 + Kes10.repeated(3));
    }

    void cableDataWaitUntilTheAnswerWasTaken()
    {
        // The transfer empties its receive buffer once it has seen the answer;
        // what came before that would be lost.
        SimProcess sim;
        QVERIFY2(sim.start({"luxa-cable", "--from", kReadings, "--pause", "0"}), qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY(client.open(sim.slavePath(), line(9600)));
        client.write(Kes10);
        QCOMPARE(client.read(1), QByteArray("\x06"));
        QCOMPARE(client.readFor(500), QByteArray());
        client.discardInput();
        QCOMPARE(client.read(withEnds(CrLf).size(), 1000), withEnds(CrLf));
    }

    void transcriptHoldsEveryByte()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sent.bin");
        SimProcess sim;
        QVERIFY2(sim.start({"tembo-fn", "--pause", "60000", "--transcript", path}), qPrintable(sim.errorString()));
        QCOMPARE(sim.transcriptPath(), path);
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        SlaveClient client;
        QVERIFY(client.open(sim.slavePath(), line(1200)));
        client.write(all.left(100));
        client.write(all.mid(100));
        // Written down as it comes, while the port is still open.
        QVERIFY(sim.waitForTranscript(all));
        client.close();
        QVERIFY(sim.waitForClosed());
        QVERIFY(client.open(sim.slavePath(), line(1200)));
        client.write("second transfer");
        client.close();
        QVERIFY(sim.waitForClosed(2));
        QCOMPARE(sim.stop(), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), all + "second transfer");
    }

    void linkLivesAsLongAsTheSimulator_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void linkLivesAsLongAsTheSimulator()
    {
        QFETCH(int, signal);
        QTemporaryDir folder;
        const QString link = folder.filePath("ports/COM3");
        SimProcess sim;
        QVERIFY2(sim.start({"tembo-st", "--from", kReadings, "--pause", "0", "--link", link}),
                 qPrintable(sim.errorString()));
        QCOMPARE(sim.linkPath(), link);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFile::symLinkTarget(link), sim.slavePath());

        SlaveClient client;
        QVERIFY2(client.open(link, line(9600)), qPrintable(client.errorString()));
        client.write("T4");
        QCOMPARE(client.read(withEnds(CrLf).size()), withEnds(CrLf));
        client.close();

        QVERIFY(::kill(pid_t(sim.processId()), signal) == 0);
        QCOMPARE(sim.waitForExit(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(link));
        QVERIFY(QFileInfo(folder.filePath("ports")).isDir());
    }

    void staleLinkIsReplaced()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("ports"));
        const QString link = folder.filePath("ports/COM1");
        QVERIFY(QFile::link("/dev/no-such-adapter", link));
        SimProcess sim;
        QVERIFY2(sim.start({"fx-120", "--link", link}), qPrintable(sim.errorString()));
        QCOMPARE(QFile::symLinkTarget(link), sim.slavePath());
        QCOMPARE(sim.stop(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void fileInThePlaceOfTheLinkIsLeftAlone()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("ports"));
        const QString link = folder.filePath("ports/COM1");
        QFile file(link);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
        file.close();
        SimProcess sim;
        QVERIFY(!sim.start({"fx-120", "--link", link}));
        QVERIFY2(sim.errorString().contains(link), qPrintable(sim.errorString()));
        QCOMPARE(sim.waitForExit(), 2);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep"));
    }

    void linkPointedElsewhereIsNotRemoved()
    {
        QTemporaryDir folder;
        const QString link = folder.filePath("ports/COM4");
        SimProcess sim;
        QVERIFY2(sim.start({"fx-120", "--link", link}), qPrintable(sim.errorString()));
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link("/dev/null", link));
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(QFile::symLinkTarget(link), QString("/dev/null"));
    }

    void autoAnswersWhateverTransferStarts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<bool>("xonXoff");
        QTest::addColumn<QByteArray>("trigger");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QByteArray>("expected");
        const QStringList none;
        QTest::newRow("38400 with XON/XOFF") << none << 38400 << 1 << true << QByteArray() << "orba-scan" << withEnds(CrLf);
        QTest::newRow("38400 start mark") << none << 38400 << 1 << false << QByteArray() << "tembo-master"
                                          << "$s$" + withEnds(CrLf);
        QTest::newRow("1200 two stop bits") << none << 1200 << 2 << false << QByteArray() << "fxu-st" << withEnds(CrLf);
        QTest::newRow("1200 one stop bit") << none << 1200 << 1 << false << QByteArray() << "luxa-radio" << withEnds(CrLf);
        QTest::newRow("1200 asked for CR") << QStringList{"--line-end", "cr"} << 1200 << 1 << false << QByteArray()
                                           << "luxa-radio" << withEnds(Cr);
        QTest::newRow("9600 T4") << none << 9600 << 1 << false << QByteArray("T4") << "tembo-st" << withEnds(CrLf);
        QTest::newRow("9600 request") << none << 9600 << 1 << false << Kes10 << "luxa-cable" << "\x06" + withEnds(CrLf);
        QTest::newRow("9600 request on the 2nd") << QStringList{"--answer-after", "2"} << 9600 << 1 << false
                                                 << Kes10 + Kes10 << "luxa-cable" << "\x06" + withEnds(CrLf);
        QTest::newRow("9600 says nothing") << none << 9600 << 1 << false << QByteArray() << "" << QByteArray();
    }
    void autoAnswersWhateverTransferStarts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, baud);
        QFETCH(int, stopBits);
        QFETCH(bool, xonXoff);
        QFETCH(QByteArray, trigger);
        QFETCH(QString, chosen);
        QFETCH(QByteArray, expected);
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--auto", "--from", kReadings, "--pause", "300"} + arguments),
                 qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY(client.open(sim.slavePath(), line(baud, stopBits, xonXoff)));
        client.write(trigger);
        if (chosen.isEmpty()) {
            QCOMPARE(client.readFor(900), QByteArray());
            QCOMPARE(sim.eventCount("auto"), 0);
            return;
        }
        QCOMPARE(client.read(expected.size()), expected);
        QCOMPARE(sim.events().filter("auto"), QStringList{"auto " + chosen});
    }

    void autoServesDifferentTransfersInARow()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--auto", "--from", kReadings, "--pause", "200"}), qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY(client.open(sim.slavePath(), line(9600)));
        client.write("T4");
        QCOMPARE(client.read(withEnds(CrLf).size()), withEnds(CrLf));
        client.write(Kesa1);
        client.close();
        QVERIFY(client.open(sim.slavePath(), line(38400)));
        QCOMPARE(client.read(3 + withEnds(CrLf).size()), "$s$" + withEnds(CrLf));
        client.close();
        QVERIFY(client.open(sim.slavePath(), line(1200, 2)));
        QVERIFY2(client.read(withEnds(CrLf).size()) == withEnds(CrLf), qPrintable(sim.events().join(", ")));
        QVERIFY(sim.waitForPlayed(3));
        QCOMPARE(sim.events().filter("auto"), (QStringList{"auto tembo-st", "auto tembo-master", "auto fxu-st"}));
    }

    void xoffHoldsTheInstrument()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"orba-scan", "--from", kReadings, "--pause", "100"}), qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY(client.open(sim.slavePath(), line(38400, 1, true)));
        client.write("\x13");
        QCOMPARE(client.readFor(600), QByteArray());
        client.write("\x11");
        QCOMPARE(client.read(withEnds(CrLf).size()), withEnds(CrLf));
    }

    void closeMidTransferLeavesNothingForTheNext()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"fx-120", "--pace", "--lines", "20", "--pause", "100"}), qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY(client.open(sim.slavePath(), line(1200)));
        const QByteArray start = client.read(10);
        QCOMPARE(start.size(), 10);
        client.close();
        QVERIFY(sim.waitForEvent("interrupted"));
        QVERIFY(sim.waitForClosed());
        QVERIFY(client.open(sim.slavePath(), line(1200)));
        // The new transfer begins at its first line, not with the rest of the old one.
        QCOMPARE(client.read(10), start);
    }

    void portOpenedAgainAtOnceIsANewTransfer()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"tembo-st", "--from", kReadings, "--pause", "0"}), qPrintable(sim.errorString()));
        SlaveClient client;
        for (int transfer = 1; transfer <= 3; ++transfer) {
            QVERIFY(client.open(sim.slavePath(), line(9600)));
            client.write("T4");
            QCOMPARE(client.read(withEnds(CrLf).size()), withEnds(CrLf));
            client.write(Kesa1);
            client.close();
        }
        QVERIFY(sim.waitForPlayed(3));
        QVERIFY(sim.waitForClosed(3));
        QCOMPARE(sim.eventCount("opened"), 3);
        QCOMPARE(sim.transcript(), (QByteArray("T4") + Kesa1).repeated(3));
    }

    void endsAfterTheTransfersAskedFor()
    {
        QTemporaryDir folder;
        const QString link = folder.filePath("ports/COM2");
        SimProcess sim;
        QVERIFY2(sim.start({"fx-120", "--from", kReadings, "--pause", "0", "--sessions", "2", "--link", link}),
                 qPrintable(sim.errorString()));
        SlaveClient client;
        for (int transfer = 1; transfer <= 2; ++transfer) {
            QVERIFY(client.open(link, line(1200)));
            QCOMPARE(client.read(withEnds(Cr).size()), withEnds(Cr));
            client.close();
            QVERIFY(sim.waitForClosed(transfer));
        }
        QCOMPARE(sim.waitForExit(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void pacedAtTheLineSpeed()
    {
        // 6 lines of 20 bytes at 1200 baud, 10 bits a byte: 120 bytes a second.
        SimProcess sim;
        QVERIFY2(sim.start({"fx-120", "--pace", "--lines", "6", "--pause", "0"}), qPrintable(sim.errorString()));
        SlaveClient client;
        QVERIFY(client.open(sim.slavePath(), line(1200)));
        QCOMPARE(client.read(1).size(), 1);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(client.read(119).size(), 119);
        QVERIFY2(clock.elapsed() >= 700, qPrintable(QString::number(clock.elapsed())));
    }

    void refusesWhatItCannotDo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown instrument") << QStringList{"tembo-xyz"} << "unknown instrument";
        QTest::newRow("missing file") << QStringList{"fx-120", "--from", "/no/such/file.txt"} << "/no/such/file.txt";
        QTest::newRow("transcript folder missing") << QStringList{"fx-120", "--transcript", "/no/such/dir/t.bin"}
                                                   << "/no/such/dir/t.bin";
    }
    void refusesWhatItCannotDo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        SimProcess sim;
        QVERIFY(!sim.start(arguments));
        QVERIFY2(sim.errorString().contains(says), qPrintable(sim.errorString()));
        QCOMPARE(sim.waitForExit(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSimTransfers)
#include "test_sim_transfers.moc"
