// The command line of kalvento-cli: what each form asks for, and what is bad usage.

#include "cli/cli_arguments.h"

#include <QDir>
#include <QTest>

using namespace kalvento;
using namespace kalvento::cli;

Q_DECLARE_METATYPE(kalvento::cli::Command)

class TestCliArguments : public QObject {
    Q_OBJECT

private slots:
    void goodCommandLines_data();
    void goodCommandLines();
    void badCommandLines_data();
    void badCommandLines();
    void everyInstrumentIdIsAccepted();
    void portAssignment_data();
    void portAssignment();
    void relativePathsAreTakenFromTheCurrentFolder();
    void helpTextsNameEveryInstrumentAndExitStatus();
};

void TestCliArguments::goodCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("blocks");

    const Command T = Command::Transfer;
    QTest::newRow("instrument only") << QStringList{"transfer", "tembo-fn"} << T << false << "" << "" << "" << "";
    QTest::newRow("port") << QStringList{"transfer", "fx-120", "--port", "3"} << T << false << "3" << "" << "" << "";
    QTest::newRow("port as written") << QStringList{"transfer", "fx-120", "--port", " 12"} << T << false << " 12" << ""
                                     << "" << "";
    QTest::newRow("port=") << QStringList{"transfer", "fx-120", "--port=7"} << T << false << "7" << "" << "" << "";
    QTest::newRow("device") << QStringList{"transfer", "tembo-st", "--device", "/dev/ttyUSB0"} << T << false << ""
                            << "/dev/ttyUSB0" << "" << "";
    QTest::newRow("options before the instrument")
        << QStringList{"transfer", "-o", "/tmp/a.mes", "--blocks", "/tmp/b", "orba-scan"} << T << false << "" << ""
        << "/tmp/a.mes" << "/tmp/b";
    QTest::newRow("everything") << QStringList{"transfer", "fx-2400", "--device=/dev/pts/4", "-o", "/x/y.mes",
                                               "--blocks=/x/Probe.mes"}
                                << T << false << "" << "/dev/pts/4" << "/x/y.mes" << "/x/Probe.mes";
    QTest::newRow("transfer help") << QStringList{"transfer", "--help"} << T << true << "" << "" << "" << "";
    QTest::newRow("help wins over a bad option") << QStringList{"transfer", "--bogus", "-h"} << T << true << "" << ""
                                                 << "" << "";
    QTest::newRow("ports") << QStringList{"ports"} << Command::Ports << false << "" << "" << "" << "";
    QTest::newRow("ports help") << QStringList{"ports", "--help"} << Command::Ports << true << "" << "" << "" << "";
    QTest::newRow("general help") << QStringList{"--help"} << Command::General << true << "" << "" << "" << "";
    QTest::newRow("general -h") << QStringList{"-h"} << Command::General << true << "" << "" << "" << "";
}

void TestCliArguments::goodCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(Command, command);
    QFETCH(bool, help);
    const ParsedArguments parsed = parseArguments(arguments);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.command, command);
    QCOMPARE(parsed.help, help);
    QTEST(parsed.transfer.port, "port");
    QTEST(parsed.transfer.device, "device");
    QTEST(parsed.transfer.outputPath, "output");
    QTEST(parsed.transfer.blockBase, "blocks");
}

void TestCliArguments::badCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Command>("usageOf");
    QTest::addColumn<QString>("messageHolds");

    const Command T = Command::Transfer;
    QTest::newRow("nothing") << QStringList{} << Command::General << "Kein Befehl";
    QTest::newRow("unknown command") << QStringList{"tranfer", "tembo-fn"} << Command::General << "„tranfer“";
    QTest::newRow("no instrument") << QStringList{"transfer", "--port", "3"} << T << "Kein Gerät";
    QTest::newRow("unknown instrument") << QStringList{"transfer", "tembo-xx"} << T << "„tembo-xx“";
    QTest::newRow("id is case-sensitive") << QStringList{"transfer", "TEMBO-FN"} << T << "„TEMBO-FN“";
    QTest::newRow("two instruments") << QStringList{"transfer", "tembo-fn", "fx-120"} << T << "„fx-120“";
    QTest::newRow("port and device") << QStringList{"transfer", "tembo-fn", "--port", "3", "--device", "/dev/x"} << T
                                     << "--device";
    QTest::newRow("port twice") << QStringList{"transfer", "tembo-fn", "--port", "3", "--port", "4"} << T
                                << "mehrfach";
    QTest::newRow("port without value") << QStringList{"transfer", "tembo-fn", "--port"} << T << "fehlt";
    QTest::newRow("port not a number") << QStringList{"transfer", "tembo-fn", "--port", "COM3"} << T << "„COM3“";
    QTest::newRow("port out of range") << QStringList{"transfer", "tembo-fn", "--port", "70000"} << T << "„70000“";
    QTest::newRow("port below 1") << QStringList{"transfer", "tembo-fn", "--port", "-1"} << T << "„-1“";
    QTest::newRow("port 0.5 rounds to 0") << QStringList{"transfer", "tembo-fn", "--port=0.5"} << T << "„0.5“";
    QTest::newRow("huge argument quoted short")
        << QStringList{"transfer", QString(1000000, u'x')} << T << QStringLiteral("„%1…“").arg(QString(40, u'x'));
    QTest::newRow("empty device") << QStringList{"transfer", "tembo-fn", "--device="} << T << "leeren";
    QTest::newRow("output without value") << QStringList{"transfer", "tembo-fn", "-o"} << T << "fehlt";
    QTest::newRow("unknown option") << QStringList{"transfer", "tembo-fn", "--baud", "9600"} << T << "„--baud“";
    QTest::newRow("ports with argument") << QStringList{"ports", "COM3"} << Command::Ports << "„COM3“";
}

void TestCliArguments::badCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(Command, usageOf);
    QFETCH(QString, messageHolds);
    const ParsedArguments parsed = parseArguments(arguments);
    QVERIFY2(parsed.error.contains(messageHolds), qPrintable(parsed.error));
    QCOMPARE(parsed.command, usageOf);
    QVERIFY(!parsed.help);
}

// ports --assign N DEVICE: the number and the device, or the start of the complaint.
void TestCliArguments::portAssignment_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("comNumber");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("error");

    const QStringList a{"ports", "--assign"};
    QTest::newRow("COM 5") << a + QStringList{"5", "/dev/ttyACM0"} << 5 << "/dev/ttyACM0" << "";
    QTest::newRow("16, blanks allowed") << a + QStringList{" 16", "/dev/ttyACM0"} << 16 << "/dev/ttyACM0" << "";
    QTest::newRow("1") << a + QStringList{"1", "x"} << 1 << "x" << "";
    QTest::newRow("0") << a + QStringList{"0", "/dev/ttyACM0"} << 0 << "" << "Ungültige COM-Nummer „0“";
    QTest::newRow("17") << a + QStringList{"17", "/dev/ttyACM0"} << 0 << "" << "Ungültige COM-Nummer „17“";
    QTest::newRow("COM5") << a + QStringList{"COM5", "/dev/ttyACM0"} << 0 << "" << "Ungültige COM-Nummer „COM5“";
    QTest::newRow("5.5") << a + QStringList{"5.5", "/dev/ttyACM0"} << 0 << "" << "Ungültige COM-Nummer „5.5“";
    QTest::newRow("no device") << a + QStringList{"5"} << 0 << "" << "Zu --assign gehören";
    QTest::newRow("empty device") << a + QStringList{"5", ""} << 0 << "" << "Das Gerät zu --assign ist leer";
    QTest::newRow("one too many") << a + QStringList{"5", "/dev/ttyACM0", "x"} << 0 << "" << "Überzähliges Argument „x“";
}

void TestCliArguments::portAssignment()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, comNumber);
    QFETCH(QString, device);
    QFETCH(QString, error);
    const ParsedArguments parsed = parseArguments(arguments);
    QCOMPARE(parsed.command, Command::Ports);
    QVERIFY2(error.isEmpty() ? parsed.error.isEmpty() : parsed.error.startsWith(error), qPrintable(parsed.error));
    QCOMPARE(parsed.assign.comNumber, comNumber);
    QCOMPARE(parsed.assign.device, device);
}

void TestCliArguments::everyInstrumentIdIsAccepted()
{
    for (Instrument instrument : allInstruments()) {
        const ParsedArguments parsed = parseArguments({"transfer", instrumentId(instrument)});
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QVERIFY(parsed.transfer.instrument == instrument);
    }
}

void TestCliArguments::relativePathsAreTakenFromTheCurrentFolder()
{
    const ParsedArguments parsed =
        parseArguments({"transfer", "fx-2400", "-o", "out/a.mes", "--blocks", "../Probe.mes"});
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    const QDir here = QDir::current();
    QCOMPARE(parsed.transfer.outputPath, QDir::cleanPath(here.absoluteFilePath("out/a.mes")));
    QCOMPARE(parsed.transfer.blockBase, QDir::cleanPath(here.absoluteFilePath("../Probe.mes")));
}

void TestCliArguments::helpTextsNameEveryInstrumentAndExitStatus()
{
    const QString transfer = usageText(Command::Transfer);
    for (Instrument instrument : allInstruments())
        QVERIFY2(transfer.contains(QStringLiteral("  %1 ").arg(instrumentId(instrument))),
                 qPrintable(instrumentId(instrument)));
    for (const char *needle : {"--port N", "--device PFAD", "-o DATEI", "--blocks BASIS", "Strg+C", "\n  3  "})
        QVERIFY2(transfer.contains(QLatin1String(needle)), needle);
    QVERIFY(usageText(Command::General).contains("kalvento-cli ports"));
    QVERIFY(usageText(Command::Ports).contains("COM16"));
}

QTEST_GUILESS_MAIN(TestCliArguments)
#include "test_cli_arguments.moc"
