// kalvento-cli stats --xlsx / --csv: the files read back by openpyxl and Python's
// csv module, the options' errors, a file that cannot be written, and a simulated
// block printout through the tool to a workbook and both CSV forms.

#include "cli_process.h"
#include "tests/reports/export_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvento::test;

namespace {

QJsonArray sheet(const QJsonObject &book, const char *name)
{
    return book.value("sheets").toObject().value(QLatin1String(name)).toArray();
}

QJsonObject cell(const QJsonArray &rows, int row, int col) { return rows[row].toArray()[col].toObject(); }

} // namespace

class TestCliExport : public QObject {
    Q_OBJECT
private slots:
    void workbookAndCsv();
    void usage_data();
    void usage();
    void fileThatCannotBeWritten();
    void simulatedPrintoutToFiles();
};

// tests/cli/fixtures/inspection.mes: block 1 holds 41,4 38,2 --- 44,9 40,0 µm,
// block 2 holds 52,0 50,5 30,1 µm (tagged N1).
void TestCliExport::workbookAndCsv()
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("pruefung.xlsx");
    const QString csvDe = dir.filePath("pruefung.csv");
    const StatsRun run = runStats({fixturePath("inspection.mes"), "--rule", "iso19840", "--nominal", "40", "--xlsx",
                                   xlsx, "--csv", csvDe});
    QVERIFY2(run.exitCode == 5, run.err.constData()); // the verdict's status, files written
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.out.contains("Ergebnis: nicht bestanden"));

    const QJsonObject book = readExport({"xlsx", xlsx});
    const QJsonArray readings = sheet(book, "Messwerte");
    QCOMPARE(readings.size(), 1 + 8);
    const QList<QVariant> values{41.4, 38.2, QVariant(), 44.9, 40.0, 52.0, 50.5, 30.1};
    for (int i = 0; i < values.size(); ++i) {
        if (values[i].isValid()) {
            QCOMPARE(cell(readings, i + 1, 2).value("t").toString(), QStringLiteral("n"));
            QCOMPARE(cell(readings, i + 1, 2).value("v").toDouble(), values[i].toDouble());
        } else {
            QCOMPARE(cell(readings, i + 1, 4).value("v").toString(), QStringLiteral("nein"));
        }
    }
    QCOMPARE(cell(readings, 6, 5).value("v").toString(), QStringLiteral("   1      52,0 µm  N1"));
    const QJsonArray figures = sheet(book, "Statistik");
    QCOMPARE(cell(figures, 1, 2).value("v").toInt(), 4);
    QCOMPARE(cell(figures, 1, 3).value("v").toDouble(), (41.4 + 38.2 + 44.9 + 40.0) / 4);
    QCOMPARE(cell(figures, 1, 10).value("v").toString(), QStringLiteral("nicht bestanden"));
    QCOMPARE(cell(figures, 4, 1).value("v").toString(), QStringLiteral("ISO 19840: NDFT 40 µm"));

    const QJsonArray rows = readExport({"csv", csvDe, "de"}).value("rows").toArray();
    QCOMPARE(rows.size(), 1 + 8);
    QCOMPARE(rows[1].toArray().toVariantList(), (QVariantList{"1", "1", "41,4", "µm", "ja", "   1      41,4 µm"}));
    QCOMPARE(rows[3].toArray().toVariantList(), (QVariantList{"1", "3", "", "µm", "nein", "   3      ---  µm"}));

    // the English form on its own
    const QString csvEn = dir.filePath("pruefung-en.csv");
    QCOMPARE(runStats({fixturePath("inspection.mes"), "--csv", csvEn, "--csv-format", "en"}).exitCode, 0);
    const QJsonArray en = readExport({"csv", csvEn, "en"}).value("rows").toArray();
    QCOMPARE(en[1].toArray().toVariantList(), (QVariantList{"1", "1", "41.4", "µm", "ja", "   1      41,4 µm"}));
}

void TestCliExport::usage_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown CSV form") << QStringList{"--csv", "a.csv", "--csv-format", "fr"}
                                      << "Unbekanntes CSV-Format „fr“: erlaubt sind de und en.";
    QTest::newRow("CSV form without --csv") << QStringList{"--csv-format", "en"}
                                            << "--csv-format gilt nur zusammen mit --csv.";
    QTest::newRow("empty file name") << QStringList{"--xlsx", ""} << "Die Option --xlsx hat einen leeren Wert.";
    QTest::newRow("no file name") << QStringList{"--csv"} << "";
}

void TestCliExport::usage()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const StatsRun run = [&] {
        // relative names land in the test's own folder
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const StatsRun r = runStats(QStringList{fixturePath("inspection.mes")} + options);
        QDir::setCurrent(old);
        return r;
    }();
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("Aufruf: kalvento-cli stats"), run.err.constData());
    if (!message.isEmpty())
        QVERIFY2(QString::fromUtf8(run.err).startsWith("kalvento-cli: " + message + "\n"), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    QVERIFY(QDir(dir.path()).isEmpty());
}

// A CSV into a folder that does not exist: named with its reason; the workbook
// beside it is still written, and an existing file of the failed name stays.
void TestCliExport::fileThatCannotBeWritten()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("fehlt/messwerte.csv");
    const QString xlsx = dir.filePath("messwerte.xlsx");
    const StatsRun run = runStats({fixturePath("inspection.mes"), "--csv", missing, "--xlsx", xlsx});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).startsWith(
                 QStringLiteral("kalvento-cli: Die Messwerte konnten nicht nach „%1“ exportiert werden: ").arg(missing)),
             run.err.constData());
    QVERIFY(QFile::exists(xlsx));
    QVERIFY(!run.out.isEmpty()); // the figures were shown
}

// A block printout from the simulator, with decimal commas, tags, invalid readings
// and the gauge's own figures, received by the tool and evaluated under ISO 19840.
void TestCliExport::simulatedPrintoutToFiles()
{
    SimulatedTransfer r;
    QVERIFY2(r.start({"tembo-master", "--decimal-comma", "--tag", "N1", "--invalid", "4", "--statistics", "--end",
                      "--pause", "300"}),
             qPrintable(r.error));
    QVERIFY(r.cli.finish());
    QVERIFY2(r.cli.exitCode() == 0, r.cli.standardError().constData());
    const QByteArray document = r.cli.standardOutput();

    QTemporaryDir dir;
    const QString xlsx = dir.filePath("block.xlsx");
    const QString de = dir.filePath("block-de.csv");
    const QString en = dir.filePath("block-en.csv");
    const QStringList rule{"--rule", "iso19840", "--nominal", "40"};
    QCOMPARE(runStats(QStringList{"-", "--xlsx", xlsx, "--csv", de} + rule, document).exitCode, 0);
    QCOMPARE(runStats(QStringList{"-", "--csv", en, "--csv-format", "en"} + rule, document).exitCode, 0);

    // three blocks of 8 readings and 2 invalid ones
    const QJsonObject book = readExport({"xlsx", xlsx});
    const QJsonArray readings = sheet(book, "Messwerte");
    QCOMPARE(readings.size(), 1 + 3 * 10);
    int numbers = 0;
    for (int row = 1; row < readings.size(); ++row) {
        const QJsonObject value = cell(readings, row, 2);
        if (cell(readings, row, 4).value("v").toString() == QLatin1String("ja")) {
            QCOMPARE(value.value("t").toString(), QStringLiteral("n"));
            QCOMPARE(value.value("f").toString(), QStringLiteral("0.0"));
            QVERIFY(value.value("v").toDouble() >= 41.0 && value.value("v").toDouble() <= 59.0);
            ++numbers;
        }
        QCOMPARE(cell(readings, row, 3).value("v").toString(), QStringLiteral("µm"));
    }
    QCOMPARE(numbers, 24);
    const QJsonArray figures = sheet(book, "Statistik");
    for (int block = 1; block <= 3; ++block) {
        QCOMPARE(cell(figures, block, 0).value("v").toInt(), block);
        QCOMPARE(cell(figures, block, 2).value("v").toInt(), 8);
        QCOMPARE(cell(figures, block, 10).value("v").toString(), QStringLiteral("bestanden"));
    }
    QCOMPARE(cell(figures, 6, 1).value("v").toString(), QStringLiteral("bestanden")); // Gesamtergebnis

    // both CSV forms: the same rows, the value in each form's writing
    const QJsonArray deRows = readExport({"csv", de, "de"}).value("rows").toArray();
    const QJsonArray enRows = readExport({"csv", en, "en"}).value("rows").toArray();
    QCOMPARE(deRows.size(), readings.size());
    QCOMPARE(enRows.size(), readings.size());
    for (int row = 1; row < deRows.size(); ++row) {
        QString value = deRows[row].toArray()[2].toString();
        QCOMPARE(enRows[row].toArray()[2].toString(), value.replace(',', '.'));
        QCOMPARE(enRows[row].toArray()[5], deRows[row].toArray()[5]);
        if (!value.isEmpty())
            QCOMPARE(value.toDouble(), cell(readings, row, 2).value("v").toDouble());
    }
}

QTEST_GUILESS_MAIN(TestCliExport)
#include "test_cli_export.moc"
