// Which port kalvento-cli opens: --port N and "Port.txt" resolved through the
// program's folder as the window resolves them; and the `ports` listing. Each
// test runs a copy of the tool in a program folder of its own.

#include "cli_process.h"
#include "tests/support/sim_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvento::test;

namespace {
// A program folder with a copy of the tool, and its ports/ folder.
struct ProgramFolder {
    QTemporaryDir dir;
    QString program;

    ProgramFolder()
    {
        program = dir.filePath("kalvento-cli");
        if (!QFile::copy(CliProcess::program(), program) || !QDir(dir.path()).mkpath("ports"))
            program.clear();
    }
    QString ports(const QString &name) const { return dir.filePath("ports/" + name); }
    bool writePortFile(const QByteArray &bytes) const
    {
        QFile file(dir.filePath("Port.txt"));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

const QByteArray kNoPortFile = "<none>";
} // namespace

class TestCliPorts : public QObject {
    Q_OBJECT

private slots:
    void portChoice_data();
    void portChoice();
    void portsListing();
    void assignGivesADeviceANumber();
};

void TestCliPorts::portChoice_data()
{
    QTest::addColumn<QByteArray>("portFile");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("messageHolds");

    // The simulated instrument always hangs on ports/COM3.
    QTest::newRow("--port 3") << kNoPortFile << QStringList{"--port", "3"} << 0 << QByteArray();
    QTest::newRow("--port overrides Port.txt") << QByteArray(" 7\r\n") << QStringList{"--port", "3"} << 0
                                               << QByteArray();
    QTest::newRow("Port.txt as written") << QByteArray(" 3\r\n") << QStringList{} << 0 << QByteArray();
    QTest::newRow("Port.txt, first of two lines") << QByteArray(" 3\r\n 5\r\n") << QStringList{} << 0 << QByteArray();
    QTest::newRow("Port.txt, number before text") << QByteArray("3 COM") << QStringList{} << 0 << QByteArray();
    QTest::newRow("Port.txt missing") << kNoPortFile << QStringList{} << 1 << QByteArray("Port.txt");
    QTest::newRow("Port.txt empty") << QByteArray() << QStringList{} << 1 << QByteArray("keine Zeile");
    QTest::newRow("Port.txt without number") << QByteArray("COM3\r\n") << QStringList{} << 1 << QByteArray("COM0");
    QTest::newRow("--port to a dangling link") << kNoPortFile << QStringList{"--port", "4"} << 1
                                               << QByteArray("COM4");
}

void TestCliPorts::portChoice()
{
    QFETCH(QByteArray, portFile);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, messageHolds);

    ProgramFolder folder;
    QVERIFY(!folder.program.isEmpty());
    if (portFile != kNoPortFile)
        QVERIFY(folder.writePortFile(portFile));
    QVERIFY(QFile::link(folder.dir.filePath("gone/ttyUSB3"), folder.ports("COM4")));

    SimProcess sim;
    QVERIFY2(sim.start({"tembo-st", "--from", fixturePath("readings.txt"), "--end", "--pause", "300", "--link",
                        folder.ports("COM3")}),
             qPrintable(sim.errorString()));
    CliProcess cli;
    QVERIFY2(cli.start(QStringList{"transfer", "tembo-st"} + options, {}, folder.program),
             qPrintable(cli.errorString()));
    QVERIFY(cli.finish());

    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QVERIFY2(cli.exitCode() == exitCode, cli.standardError().constData());
    if (exitCode == 0) {
        QCOMPARE(cli.standardOutput(), fixture("readings.mes"));
        QVERIFY(sim.waitForClosed());
        QCOMPARE(sim.transcript(), QByteArray("T4$kesa1\n\r"));
    } else {
        QVERIFY2(cli.standardError().contains(messageHolds), cli.standardError().constData());
        QCOMPARE(cli.standardOutput(), QByteArray());
        QCOMPARE(sim.eventCount("opened"), 0);
    }
}

void TestCliPorts::portsListing()
{
    ProgramFolder folder;
    QVERIFY(!folder.program.isEmpty());
    QVERIFY(QFile::link(folder.dir.filePath("gone/ttyUSB4"), folder.ports("COM5")));
    SimProcess sim;
    QVERIFY2(sim.start({"tembo-fn", "--link", folder.ports("COM2")}), qPrintable(sim.errorString()));

    CliProcess cli;
    QVERIFY2(cli.start({"ports"}, {}, folder.program), qPrintable(cli.errorString()));
    QVERIFY(cli.finish());
    QCOMPARE(cli.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(cli.standardOutput()).split('\n');

    QCOMPARE(lines.value(0), QStringLiteral("COM-Nummern:"));
    for (int com = 1; com <= 16; ++com)
        QVERIFY2(lines.value(com).startsWith(QStringLiteral("  COM%1 ").arg(com)), qPrintable(lines.value(com)));
    const auto comLine = [&](int com) { return lines.value(com).simplified(); };
    QCOMPARE(comLine(2), QStringLiteral("COM2 %1 vorhanden").arg(folder.ports("COM2")));
    QCOMPARE(comLine(5), QStringLiteral("COM5 %1 nicht vorhanden").arg(folder.ports("COM5")));

    const qsizetype devicesAt = lines.indexOf(QStringLiteral("Serielle Geräte:"));
    QVERIFY(devicesAt > 16);
    const QString canonicalSlave = QFileInfo(sim.slavePath()).canonicalFilePath();
    bool listed = false;
    for (qsizetype i = devicesAt + 1; i < lines.size(); ++i)
        listed = listed || lines.at(i).simplified().startsWith(canonicalSlave + QStringLiteral(" COM2"));
    QVERIFY2(listed, cli.standardOutput().constData());
}

void TestCliPorts::assignGivesADeviceANumber()
{
    ProgramFolder folder;
    QVERIFY(!folder.program.isEmpty());
    SimProcess sim;
    QVERIFY2(sim.start({"tembo-st", "--from", fixturePath("readings.txt"), "--end", "--pause", "300"}),
             qPrintable(sim.errorString()));

    CliProcess assign;
    QVERIFY2(assign.start({"ports", "--assign", "7", sim.slavePath()}, {}, folder.program),
             qPrintable(assign.errorString()));
    QVERIFY(assign.finish());
    QVERIFY2(assign.exitCode() == 0, assign.standardError().constData());
    QCOMPARE(QFileInfo(folder.ports("COM7")).symLinkTarget(), sim.slavePath());

    // the number given is the one a transfer then reaches
    CliProcess cli;
    QVERIFY2(cli.start({"transfer", "tembo-st", "--port", "7"}, {}, folder.program), qPrintable(cli.errorString()));
    QVERIFY(cli.finish());
    QVERIFY2(cli.exitCode() == 0, cli.standardError().constData());
    QCOMPARE(cli.standardOutput(), fixture("readings.mes"));

    CliProcess refused;
    QVERIFY2(refused.start({"ports", "--assign", "8", folder.dir.filePath("no-such-device")}, {}, folder.program),
             qPrintable(refused.errorString()));
    QVERIFY(refused.finish());
    QCOMPARE(refused.exitCode(), 1);
    QVERIFY2(refused.standardError().contains("ist keine vorhandene Schnittstelle"), refused.standardError().constData());
    QVERIFY(!QFileInfo(folder.ports("COM8")).isSymLink());
}

QTEST_GUILESS_MAIN(TestCliPorts)
#include "test_cli_ports.moc"
