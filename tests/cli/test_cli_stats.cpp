// kalvento-cli stats as a process: the figures and verdict of a hand-written
// document, its JSON, its exit statuses, and a simulated transfer piped into it.

#include "cli_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <cmath>

using namespace kalvento::test;

namespace {

QJsonObject parsedJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("JSON: %s", qPrintable(error.errorString()));
    return document.object();
}

double sampleDeviation(const QList<double> &values)
{
    double mean = 0;
    for (double v : values)
        mean += v;
    mean /= double(values.size());
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / double(values.size() - 1));
}

} // namespace

class TestCliStats : public QObject {
    Q_OBJECT

private slots:
    void exitStatus_data();
    void exitStatus();
    void table();
    void json();
    void standardInput();
    void simulatedTransferToVerdict_data();
    void simulatedTransferToVerdict();
};

// tests/cli/fixtures/inspection.mes: block 1 holds 41.4, 38.2, 44.9, 40.0 µm and an
// invalid reading, with the instrument's n, mean and s; block 2 holds 52.0, 50.5,
// 30.1 µm and an instrument's mean that does not agree; text after the last
// separator.
void TestCliStats::exitStatus_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("no rule") << QStringList{} << 0;
    QTest::newRow("plain, every reading within") << QStringList{"--rule", "plain", "--min", "30,1", "--max", "52"} << 0;
    QTest::newRow("plain, block 2 below the minimum") << QStringList{"--rule", "plain", "--min", "30.2"} << 5;
    QTest::newRow("iso19840 fails") << QStringList{"--rule", "iso19840", "--nominal", "40"} << 5;
    QTest::newRow("json keeps the status") << QStringList{"--json", "--rule", "plain", "--max", "50"} << 5;
    QTest::newRow("a rule without its limits") << QStringList{"--rule", "sspc-pa2", "--min", "40"} << 2;
    QTest::newRow("a number that is not one") << QStringList{"--rule", "plain", "--min", "vierzig"} << 2;
}

void TestCliStats::exitStatus()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    const StatsRun run = runStats(QStringList{fixturePath("inspection.mes")} + options);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    if (exitCode == 2) {
        QVERIFY2(run.err.startsWith("kalvento-cli: ") && run.err.contains("Aufruf: kalvento-cli stats"), run.err.constData());
        QCOMPARE(run.out, QByteArray());
    } else {
        QCOMPARE(run.err, QByteArray());
    }
}

void TestCliStats::table()
{
    const StatsRun run = runStats({fixturePath("inspection.mes"), "--rule", "plain", "--min", "35"});
    QCOMPARE(run.exitCode, 5);
    const QString text = QString::fromUtf8(run.out);
    const QStringList expected{
        "Regel: Grenzwerte: Minimum 35 µm",
        "Block  Einheit  n  Mittelwert      s   Min   Max  Spannweite  VK %  ungültig  Ergebnis",
        "    1  µm       4       41,13   2,84  38,2  44,9         6,7   6,9         1  bestanden",
        "    2  µm       3       44,20  12,23  30,1  52,0        21,9  27,7         0  nicht bestanden",
        "  Gerät: Anzahl 4, Mittelwert 41,1 µm, Standardabweichung 2,9 µm (stimmt überein)",
        "  - 1 Messwert unter dem Minimum 35 µm, kleinster 30,1 µm.",
        "  Abweichung: Gerät: Mittelwert 45,0 µm, berechnet 44,20 µm.",
        "Ergebnis: nicht bestanden",
        "  Block 2 nicht bestanden.",
    };
    const QStringList lines = text.split('\n');
    for (const QString &line : expected)
        QVERIFY2(lines.contains(line), qPrintable(QStringLiteral("%1\nnot in:\n%2").arg(line, text)));
    // a third block would be the text after the last separator
    QVERIFY2(!text.contains("\n    3  "), qPrintable(text));
}

void TestCliStats::json()
{
    const StatsRun run = runStats({fixturePath("inspection.mes"), "--json", "--rule", "iso19840", "--nominal", "40,0"});
    QCOMPARE(run.exitCode, 5);
    const QJsonObject root = parsedJson(run.out);
    QCOMPARE(root.value("rule").toString(), QStringLiteral("iso19840"));
    QCOMPARE(root.value("verdict").toString(), QStringLiteral("fail"));
    const QJsonArray blocks = root.value("blocks").toArray();
    QCOMPARE(blocks.size(), 2);

    const QList<QList<double>> values{{41.4, 38.2, 44.9, 40.0}, {52.0, 50.5, 30.1}};
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QJsonObject block = blocks.at(i).toObject();
        const QList<double> &v = values.at(i);
        double sum = 0;
        for (double x : v)
            sum += x;
        const double mean = sum / double(v.size());
        const double s = sampleDeviation(v);
        const double lo = *std::min_element(v.begin(), v.end());
        const double hi = *std::max_element(v.begin(), v.end());
        QCOMPARE(block.value("block").toInt(), int(i) + 1);
        QCOMPARE(block.value("unit").toString(), QStringLiteral("µm"));
        QCOMPARE(block.value("n").toInt(), v.size());
        QCOMPARE(block.value("invalid").toInt(), i == 0 ? 1 : 0);
        QCOMPARE(block.value("mean").toDouble(), mean); // full precision
        QCOMPARE(block.value("s").toDouble(), s);
        QCOMPARE(block.value("min").toDouble(), lo);
        QCOMPARE(block.value("max").toDouble(), hi);
        QCOMPARE(block.value("range").toDouble(), hi - lo);
        QCOMPARE(block.value("cv").toDouble(), s / mean * 100);
    }
    const QJsonObject first = blocks.at(0).toObject();
    // mean 41.125 passes, but 38.2 lies from 80 % to below the NDFT: 1 of 4 is 25 %
    QCOMPARE(first.value("verdict").toString(), QStringLiteral("fail"));
    QCOMPARE(first.value("reasons").toArray().size(), 1);
    QVERIFY(first.value("reasons").toArray().at(0).toString().startsWith("1 von 4 Messwerten (25 %)"));
    QCOMPARE(first.value("gauge").toObject(), (QJsonObject{{"n", 4}, {"mean", 41.1}, {"s", 2.9}}));
    QCOMPARE(first.value("gauge_disagrees").toBool(), false);

    const QJsonObject second = blocks.at(1).toObject();
    QCOMPARE(second.value("reasons").toArray().at(0).toString(),
             QStringLiteral("1 Messwert unter 80 % der NDFT (32 µm), kleinster 30,1 µm."));
    QCOMPARE(second.value("gauge").toObject(), (QJsonObject{{"mean", 45.0}}));
    QCOMPARE(second.value("gauge_disagrees").toBool(), true);

    // without a rule: nulls, not strings
    const QJsonObject plain = parsedJson(runStats({fixturePath("inspection.mes"), "--json"}).out);
    QVERIFY(plain.value("rule").isNull());
    QVERIFY(plain.value("verdict").isNull());
    QVERIFY(plain.value("blocks").toArray().at(0).toObject().value("verdict").isNull());
}

void TestCliStats::standardInput()
{
    const QByteArray document = "1 40.0\r\n2 42.0\r\n3 ---\r\n\r\n";
    const StatsRun run = runStats({"-", "--json"}, document);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject block = parsedJson(run.out).value("blocks").toArray().at(0).toObject();
    QCOMPARE(block.value("n").toInt(), 2);
    QCOMPARE(block.value("mean").toDouble(), 41.0);
    QVERIFY(block.value("unit").isNull());
    QVERIFY(block.value("gauge").isNull());

    // one reading: no s and no cv
    const QJsonObject one = parsedJson(runStats({"-", "--json"}, "5\r\n\r\n").out).value("blocks").toArray().at(0).toObject();
    QVERIFY(one.value("s").isNull());
    QVERIFY(one.value("cv").isNull());

    const StatsRun missing = runStats({"/nonexistent/Probe.mes"});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains("/nonexistent/Probe.mes"), missing.err.constData());
    QCOMPARE(missing.out, QByteArray());
}

// The simulator prints what real printouts hold; the tool receives it and its
// document, piped into stats, gives figures and a verdict.
void TestCliStats::simulatedTransferToVerdict_data()
{
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<QStringList>("rule");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("n");       // per block
    QTest::addColumn<int>("invalid"); // per block

    // readings from 41.0 to 59.0 µm
    QTest::newRow("block printout, comma, tags, invalid readings, own figures: passes ISO 19840")
        << QStringList{"tembo-master", "--decimal-comma", "--tag", "N1", "--invalid", "4", "--statistics"}
        << QStringList{"--rule", "iso19840", "--nominal", "40"} << 0 << "µm" << 3 << 8 << 2;
    QTest::newRow("the same fails an NDFT of 50") << QStringList{"tembo-master", "--statistics", "--invalid", "5"}
                                                  << QStringList{"--rule", "iso19840", "--nominal", "50"} << 5 << "µm" << 3
                                                  << 8 << 2;
    // lines ended by CR LF into a transfer that cuts at CR: every entry after the
    // first begins with LF
    QTest::newRow("mils from a gauge without blocks, entries beginning with LF")
        << QStringList{"tembo-fn", "--mils", "--statistics", "--line-end", "crlf"}
                                                      << QStringList{"--rule", "plain", "--min", "1,5", "--max", "2,5"}
                                                      << 0 << "mil" << 1 << 10 << 0;
}

void TestCliStats::simulatedTransferToVerdict()
{
    QFETCH(QStringList, simArguments);
    QFETCH(QStringList, rule);
    QFETCH(int, exitCode);
    QFETCH(QString, unit);
    QFETCH(int, blocks);
    QFETCH(int, n);
    QFETCH(int, invalid);

    SimulatedTransfer r;
    QVERIFY2(r.start(simArguments + QStringList{"--end", "--pause", "300"}), qPrintable(r.error));
    QVERIFY(r.cli.finish());
    QVERIFY2(r.cli.exitCode() == 0, r.cli.standardError().constData());
    const QByteArray document = r.cli.standardOutput();

    const StatsRun run = runStats(QStringList{"-", "--json"} + rule, document);
    QVERIFY2(run.exitCode == exitCode, run.out.constData());
    const QJsonObject root = parsedJson(run.out);
    QCOMPARE(root.value("verdict").toString(), QString(exitCode == 0 ? "pass" : "fail"));
    const QJsonArray found = root.value("blocks").toArray();
    QCOMPARE(found.size(), blocks);
    for (const QJsonValue &value : found) {
        const QJsonObject block = value.toObject();
        QCOMPARE(block.value("unit").toString(), unit);
        QCOMPARE(block.value("n").toInt(), n);
        QCOMPARE(block.value("invalid").toInt(), invalid);
        // the instrument's own figures were found and agree with ours
        QCOMPARE(block.value("gauge").toObject().value("n").toInt(), n);
        QVERIFY(block.value("gauge").toObject().contains("s"));
        QVERIFY2(!block.value("gauge_disagrees").toBool(), run.out.constData());
    }

    // the table says the same
    const StatsRun table = runStats(QStringList{"-"} + rule, document);
    QCOMPARE(table.exitCode, exitCode);
    QVERIFY2(table.out.contains(exitCode == 0 ? "Ergebnis: bestanden" : "Ergebnis: nicht bestanden"), table.out.constData());
}

QTEST_GUILESS_MAIN(TestCliStats)
#include "test_cli_stats.moc"
