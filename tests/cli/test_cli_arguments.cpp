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
    void statsCommandLines_data();
    void statsCommandLines();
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

// stats FILE|- with a rule and its limits: what is taken ("rule nominal min max spot
// json" as written), or the start of the complaint.
void TestCliArguments::statsCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("error");

    const QStringList s{"stats", "-"};
    QTest::newRow("figures only") << s << "- - - - 3 text" << "";
    QTest::newRow("json") << s + QStringList{"--json"} << "- - - - 3 json" << "";
    QTest::newRow("plain with a minimum, decimal comma")
        << s + QStringList{"--rule", "plain", "--min", "37,5"} << "plain - 37.5 - 3 text" << "";
    QTest::newRow("plain with both, =")
        << s + QStringList{"--rule=plain", "--min=-0.5", "--max=0,5"} << "plain - -0.5 0.5 3 text" << "";
    QTest::newRow("iso19840 with maximum")
        << s + QStringList{"--nominal", "40", "--max", "120", "--rule", "iso19840"} << "iso19840 40 - 120 3 text" << "";
    QTest::newRow("imo-pspc") << s + QStringList{"--rule", "imo-pspc", "--nominal", "250", "--json"}
                              << "imo-pspc 250 - - 3 json" << "";
    QTest::newRow("sspc-pa2 with spot")
        << s + QStringList{"--rule", "sspc-pa2", "--min", "40", "--max", "60", "--spot", "5"}
        << "sspc-pa2 - 40 60 5 text" << "";
    QTest::newRow("file before the options") << QStringList{"stats", "Probe.mes", "--json"} << "- - - - 3 json" << "";

    QTest::newRow("no file") << QStringList{"stats", "--json"} << "" << "Keine Datei";
    QTest::newRow("two files") << s + QStringList{"b.mes"} << "" << "Überzähliges Argument „b.mes“";
    QTest::newRow("unknown rule") << s + QStringList{"--rule", "iso-19840"} << "" << "Unbekannte Regel „iso-19840“";
    QTest::newRow("iso19840 without NDFT") << s + QStringList{"--rule", "iso19840"} << ""
                                           << "ISO 19840 verlangt die Sollschichtdicke (NDFT). (--nominal)";
    QTest::newRow("NDFT of 0") << s + QStringList{"--rule", "imo-pspc", "--nominal", "0"} << ""
                               << "Die Sollschichtdicke (NDFT) muss größer als 0 sein.";
    QTest::newRow("plain without limits") << s + QStringList{"--rule", "plain"} << "" << "Grenzwerte verlangen";
    QTest::newRow("sspc-pa2 without maximum") << s + QStringList{"--rule", "sspc-pa2", "--min", "40"} << ""
                                              << "SSPC-PA 2 verlangt ein Maximum. (--max)";
    QTest::newRow("minimum above maximum") << s + QStringList{"--rule", "plain", "--min", "6", "--max", "5"} << ""
                                           << "Das Minimum 6 ist größer als das Maximum 5.";
    QTest::newRow("a limit without a rule") << s + QStringList{"--min", "40"} << "" << "--min gilt nur zusammen mit --rule";
    QTest::newRow("a limit the rule does not take") << s + QStringList{"--rule", "plain", "--min", "4", "--nominal", "40"}
                                                    << "" << "Die Regel plain verwendet --nominal nicht.";
    QTest::newRow("not a number") << s + QStringList{"--rule", "plain", "--min", "40µm"} << ""
                                  << "Ungültige Zahl „40µm“ zu --min.";
    QTest::newRow("two separators") << s + QStringList{"--rule", "plain", "--max", "1.000,5"} << ""
                                    << "Ungültige Zahl „1.000,5“ zu --max.";
    QTest::newRow("spot not whole") << s + QStringList{"--rule", "sspc-pa2", "--min", "4", "--max", "6", "--spot", "2,5"}
                                    << "" << "Ungültige Zahl „2,5“ zu --spot";
    QTest::newRow("spot of 0") << s + QStringList{"--rule", "sspc-pa2", "--min", "4", "--max", "6", "--spot", "0"}
                               << "" << "Ungültige Zahl „0“ zu --spot";
    QTest::newRow("json with a value") << s + QStringList{"--json=yes"} << "" << "Die Option --json nimmt keinen Wert.";
    QTest::newRow("rule twice") << s + QStringList{"--rule", "plain", "--rule", "plain", "--min", "1"} << ""
                                << "Die Option --rule ist mehrfach angegeben.";
    QTest::newRow("unknown option") << s + QStringList{"--ndft", "40"} << "" << "Unbekannte Option „--ndft“";
}

void TestCliArguments::statsCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, taken);
    QFETCH(QString, error);
    const ParsedArguments parsed = parseArguments(arguments);
    QCOMPARE(parsed.command, Command::Stats);
    QVERIFY2(error.isEmpty() ? parsed.error.isEmpty() : parsed.error.startsWith(error), qPrintable(parsed.error));
    if (!error.isEmpty())
        return;
    const auto &l = parsed.stats.limits;
    const auto text = [](const std::optional<double> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    QCOMPARE(QStringList({l.rule ? evaluation::ruleName(*l.rule) : QStringLiteral("-"), text(l.nominal), text(l.minimum),
                          text(l.maximum), QString::number(l.spotSize),
                          parsed.stats.json ? QStringLiteral("json") : QStringLiteral("text")})
                 .join(' '),
             taken);
    const QString file = arguments.at(1);
    QCOMPARE(parsed.stats.input, file == "-" ? file : QDir::cleanPath(QDir::current().absoluteFilePath(file)));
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
    QVERIFY(usageText(Command::General).contains("kalvento-cli stats"));
    for (const char *needle : {"iso19840", "imo-pspc", "sspc-pa2", "plain", "--json", "\n  5  "})
        QVERIFY2(usageText(Command::Stats).contains(QLatin1String(needle)), needle);
}

QTEST_GUILESS_MAIN(TestCliArguments)
#include "test_cli_arguments.moc"
