// The .xlsx and CSV writers, read back by a spreadsheet library (openpyxl) and
// Python's csv module: what a spreadsheet program makes of the files.

#include "core/file_write.h"
#include "core/windows1252.h"
#include "reports/csv_export.h"
#include "reports/xlsx_export.h"
#include "tests/support/file_size_limit.h"
#include "tests/reports/export_reader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvento;
using kalvento::test::readExport;
using kalvento::test::FileSizeLimit;

namespace {

ExportReading reading(int block, int number, std::optional<double> value, int decimals, const char *unit,
                      const QByteArray &entry)
{
    return ExportReading{block, number, value, decimals, QString::fromUtf8(unit), entry};
}

// Readings as a gauge sends them, and entries from outside that a spreadsheet
// would take for formulas, separators or quotes.
QList<ExportReading> hostileReadings()
{
    return {
        reading(1, 1, 41.4, 1, "µm", "   1      41.4 \xb5m"),
        reading(1, 2, 38.2, 1, "µm", "   2      38,2 \xb5m"),
        reading(1, 3, std::nullopt, 0, "", "     ---      F1"),
        reading(1, 4, 12.5, 1, "µm", "=cmd|' /C calc'!A0"),
        reading(1, 5, 1.5, 1, "mil", "+1.5 mil"),
        reading(1, 6, -0.3, 2, "kA/m", "-0.30 kA/m"),
        reading(1, 7, 7, 0, "", "@SUM(1+1)*cmd|' /C calc'!A0"),
        reading(1, 8, 8, 0, "", "\t=1+1"),
        reading(1, 9, 9, 0, "", "a;b,c \"Zitat\" \"\""),
        reading(2, 1, 10, 0, "", "zwei\nZeilen"),
        reading(2, 2, 11, 0, "", "\x80 \x93x\x94 \xb5"),
        reading(2, 3, 1234567.125, 3, "", "1234567.125"),
    };
}

ExportTable hostileTable()
{
    ExportTable table;
    table.readings = hostileReadings();
    ExportBlock first;
    first.block = 1;
    first.unit = QStringLiteral("µm");
    first.n = 2;
    first.invalid = 1;
    first.mean = 39.8;
    first.s = 2.2627416997969525;
    first.min = 38.2;
    first.max = 41.4;
    first.range = 3.2;
    first.cv = 5.685280652756162;
    first.decimals = 1;
    first.meanDecimals = 2;
    first.verdict = QStringLiteral("nicht bestanden");
    first.reasons = {QStringLiteral("Mittelwert 39,8 µm unter NDFT 40 µm"), QStringLiteral("=1+1 steht hier als Text")};
    first.notes = {QStringLiteral("Gerät: Mittelwert 39,9 µm, berechnet 39,80 µm.")};
    ExportBlock second;
    second.block = 2;
    second.n = 1;
    second.mean = 10;
    second.min = 10;
    second.max = 10;
    second.range = 0;
    second.verdict = QStringLiteral("bestanden");
    table.blocks = {first, second};
    table.rule = QStringLiteral("ISO 19840, NDFT 40 µm");
    table.verdict = QStringLiteral("nicht bestanden");
    return table;
}

// The text a reading's "Zeile" holds: the entry as the list shows it.
QString lineText(const ExportReading &r) { return windows1252Text(r.entry); }

bool beginsFormula(const QString &text)
{
    return !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front());
}

QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    readWholeFile(path, bytes);
    return bytes;
}

} // namespace

class TestExportWriters : public QObject {
    Q_OBJECT
private slots:
    void csvReadBack_data();
    void csvReadBack();
    void csvFormatNames();
    void xlsxReadings();
    void xlsxFigures();
    void xlsxLongEntryIsCutCsvKeepsIt();
    void failureKeepsExistingFile_data();
    void failureKeepsExistingFile();
    void tooManyReadingsForASheet();
};

void TestExportWriters::csvReadBack_data()
{
    QTest::addColumn<CsvFormat>("format");
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QChar>("decimal");
    QTest::newRow("German: semicolons, decimal commas") << CsvFormat::German << "de" << QChar(',');
    QTest::newRow("English: commas, decimal points") << CsvFormat::English << "en" << QChar('.');
}

void TestExportWriters::csvReadBack()
{
    QFETCH(CsvFormat, format);
    QFETCH(QString, dialect);
    QFETCH(QChar, decimal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("messwerte.csv"));
    const QList<ExportReading> readings = hostileReadings();
    QVERIFY(!writeCsvFile(path, readings, format));

    const QJsonObject back = readExport({QStringLiteral("csv"), path, dialect});
    QVERIFY(back.value(QStringLiteral("bom")).toBool());
    const QJsonArray rows = back.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), readings.size() + 1);
    QCOMPARE(rows[0].toArray().toVariantList(),
             (QVariantList{"Block", "Nr", "Wert", "Einheit", "Gültig", "Zeile"}));
    for (int i = 0; i < readings.size(); ++i) {
        const ExportReading &r = readings[i];
        const QJsonArray row = rows[i + 1].toArray();
        QCOMPARE(row.size(), 6);
        QCOMPARE(row[0].toString(), QString::number(r.block));
        QCOMPARE(row[1].toString(), QString::number(r.number));
        if (r.value) {
            // the entry's decimals, with the format's decimal mark
            QString value = QString::number(*r.value, 'f', r.decimals);
            value.replace(QLatin1Char('.'), decimal);
            QCOMPARE(row[2].toString(), value);
        } else {
            QCOMPARE(row[2].toString(), QString());
        }
        QCOMPARE(row[3].toString(), r.unit);
        QCOMPARE(row[4].toString(), r.value ? QStringLiteral("ja") : QStringLiteral("nein"));
        // A text that a spreadsheet would compute keeps its characters behind an apostrophe.
        const QString line = lineText(r);
        QCOMPARE(row[5].toString(), beginsFormula(line) ? QLatin1Char('\'') + line : line);
        for (int col = 3; col < 6; ++col)
            QVERIFY2(!beginsFormula(row[col].toString()), qPrintable(row[col].toString()));
    }
}

void TestExportWriters::csvFormatNames()
{
    QCOMPARE(csvFormatNamed(QStringLiteral("de")), std::optional(CsvFormat::German));
    QCOMPARE(csvFormatNamed(QStringLiteral("en")), std::optional(CsvFormat::English));
    QCOMPARE(csvFormatNamed(QStringLiteral("DE")), std::nullopt);
    QCOMPARE(csvFormatNamed(QString()), std::nullopt);
}

void TestExportWriters::xlsxReadings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("messwerte.xlsx"));
    const ExportTable table = hostileTable();
    QVERIFY(!writeXlsxFile(path, table));

    const QJsonObject back = readExport({QStringLiteral("xlsx"), path});
    QCOMPARE(back.value(QStringLiteral("order")).toArray().toVariantList(), (QVariantList{"Messwerte", "Statistik"}));
    const QJsonArray rows = back.value(QStringLiteral("sheets")).toObject().value(QStringLiteral("Messwerte")).toArray();
    QCOMPARE(rows.size(), table.readings.size() + 1);
    QStringList heads;
    for (const QJsonValue cell : rows[0].toArray())
        heads << cell.toObject().value(QStringLiteral("v")).toString();
    QCOMPARE(heads, (QStringList{"Block", "Nr", "Wert", "Einheit", "Gültig", "Zeile"}));

    for (int i = 0; i < table.readings.size(); ++i) {
        const ExportReading &r = table.readings[i];
        const QJsonArray row = rows[i + 1].toArray();
        const QString where = QStringLiteral("row %1").arg(i + 2);
        QCOMPARE(row[0].toObject().value(QStringLiteral("v")).toInt(), r.block);
        QCOMPARE(row[1].toObject().value(QStringLiteral("t")).toString(), QStringLiteral("n"));
        QCOMPARE(row[1].toObject().value(QStringLiteral("v")).toInt(), r.number);
        if (r.value) {
            // a number a spreadsheet computes with, shown with the entry's decimals
            const QJsonObject value = row[2].toObject();
            QCOMPARE(value.value(QStringLiteral("t")).toString(), QStringLiteral("n"));
            QCOMPARE(value.value(QStringLiteral("v")).toDouble(), *r.value);
            QCOMPARE(value.value(QStringLiteral("f")).toString(),
                     r.decimals ? QStringLiteral("0.") + QString(r.decimals, QLatin1Char('0')) : QStringLiteral("0"));
        } else {
            QVERIFY2(row[2].isNull(), qPrintable(where)); // an invalid reading has no value
        }
        QCOMPARE(row[3].toObject().value(QStringLiteral("v")).toString(), r.unit);
        QCOMPARE(row[4].toObject().value(QStringLiteral("v")).toString(),
                 r.value ? QStringLiteral("ja") : QStringLiteral("nein"));
        // the text itself, a string, never a formula
        const QJsonObject line = row[5].toObject();
        QCOMPARE(line.value(QStringLiteral("t")).toString(), QStringLiteral("s"));
        QCOMPARE(line.value(QStringLiteral("v")).toString(), lineText(r));
    }
}

void TestExportWriters::xlsxFigures()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("messwerte.xlsx"));
    const ExportTable table = hostileTable();
    QVERIFY(!writeXlsxFile(path, table));

    const QJsonArray rows =
        readExport({QStringLiteral("xlsx"), path}).value(QStringLiteral("sheets")).toObject().value(QStringLiteral("Statistik")).toArray();
    QStringList heads;
    for (const QJsonValue cell : rows[0].toArray())
        heads << cell.toObject().value(QStringLiteral("v")).toString();
    QCOMPARE(heads, (QStringList{"Block", "Einheit", "n", "Mittelwert", "s", "Min", "Max", "Spannweite", "VK %",
                                 "ungültig", "Ergebnis", "Begründung", "Hinweise"}));
    // a row per block, a blank row, the rule and the verdict of the whole list
    QCOMPARE(rows.size(), 1 + 2 + 1 + 2);

    const auto cell = [&](int row, int col) { return rows[row].toArray()[col].toObject(); };
    const ExportBlock &first = table.blocks[0];
    const std::optional<double> figures[] = {first.mean, first.s, first.min, first.max, first.range};
    for (int col = 3; col <= 7; ++col) {
        QCOMPARE(cell(1, col).value(QStringLiteral("t")).toString(), QStringLiteral("n"));
        QCOMPARE(cell(1, col).value(QStringLiteral("v")).toDouble(), *figures[col - 3]); // full precision
        // mean and s with one decimal more than the readings
        QCOMPARE(cell(1, col).value(QStringLiteral("f")).toString(), col <= 4 ? QStringLiteral("0.00") : QStringLiteral("0.0"));
    }
    QCOMPARE(cell(1, 8).value(QStringLiteral("f")).toString(), QStringLiteral("0.0"));
    QCOMPARE(cell(1, 2).value(QStringLiteral("v")).toInt(), 2);
    QCOMPARE(cell(1, 9).value(QStringLiteral("v")).toInt(), 1);
    QCOMPARE(cell(1, 1).value(QStringLiteral("v")).toString(), QStringLiteral("µm"));
    QCOMPARE(cell(1, 10).value(QStringLiteral("v")).toString(), QStringLiteral("nicht bestanden"));
    QCOMPARE(cell(1, 11).value(QStringLiteral("t")).toString(), QStringLiteral("s"));
    QCOMPARE(cell(1, 11).value(QStringLiteral("v")).toString(), first.reasons.join(QLatin1Char('\n')));
    // one reading: no deviation, no coefficient, and no reasons when it passes
    QVERIFY(rows[2].toArray()[4].isNull());
    QVERIFY(rows[2].toArray()[8].isNull());
    QCOMPARE(cell(2, 3).value(QStringLiteral("f")).toString(), QStringLiteral("0"));
    QCOMPARE(cell(1, 12).value(QStringLiteral("v")).toString(), first.notes.join(QLatin1Char('\n')));
    QVERIFY(rows[2].toArray()[11].isNull());

    QCOMPARE(cell(4, 0).value(QStringLiteral("v")).toString(), QStringLiteral("Regel"));
    QCOMPARE(cell(4, 1).value(QStringLiteral("v")).toString(), table.rule);
    QCOMPARE(cell(5, 0).value(QStringLiteral("v")).toString(), QStringLiteral("Gesamtergebnis"));
    QCOMPARE(cell(5, 1).value(QStringLiteral("v")).toString(), table.verdict);
}

void TestExportWriters::xlsxLongEntryIsCutCsvKeepsIt()
{
    QTemporaryDir dir;
    ExportTable table;
    const QByteArray entry = "12.5 " + QByteArray(40000, 'x');
    table.readings = {reading(1, 1, 12.5, 1, "", entry)};
    const QString xlsx = dir.filePath(QStringLiteral("lang.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("lang.csv"));
    QVERIFY(!writeXlsxFile(xlsx, table));
    QVERIFY(!writeCsvFile(csv, table.readings, CsvFormat::German));

    // Excel holds 32,767 characters in a cell: the start of the entry and "…"
    const QString cell = readExport({QStringLiteral("xlsx"), xlsx})
                             .value(QStringLiteral("sheets")).toObject().value(QStringLiteral("Messwerte")).toArray()[1]
                             .toArray()[5].toObject().value(QStringLiteral("v")).toString();
    QCOMPARE(cell.size(), 32767);
    QCOMPARE(cell.left(32766), QString::fromLatin1(entry.left(32766)));
    QCOMPARE(cell.back(), QChar(0x2026));
    const QJsonArray csvRows = readExport({QStringLiteral("csv"), csv, QStringLiteral("de")}).value(QStringLiteral("rows")).toArray();
    QCOMPARE(csvRows[1].toArray()[5].toString(), QString::fromLatin1(entry));
}

void TestExportWriters::failureKeepsExistingFile_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("xlsx") << true;
    QTest::newRow("csv") << false;
}

// A disk that fills up under the export: the file that was there stays whole, and
// no temporary file is left beside it.
void TestExportWriters::failureKeepsExistingFile()
{
    QFETCH(bool, xlsx);
    QTemporaryDir dir;
    const QString path = dir.filePath(xlsx ? QStringLiteral("alt.xlsx") : QStringLiteral("alt.csv"));
    const QByteArray old = "the file that was there";
    QVERIFY(!writeWholeFile(path, old));
    ExportTable table;
    for (int i = 0; i < 20000; ++i)
        table.readings.append(reading(1, i + 1, 41.4, 1, "µm", "   1      41.4 \xb5m"));

    std::optional<WriteFailure> reason;
    {
        FileSizeLimit limit(4096);
        reason = xlsx ? writeXlsxFile(path, table) : writeCsvFile(path, table.readings, CsvFormat::German);
    }
    QVERIFY(reason);
    QVERIFY(!reason->reason.isEmpty());
    QCOMPARE(int(reason->existing), int(WriteFailure::Existing::Unchanged));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});

    // and without the limit it is replaced whole
    QVERIFY(xlsx ? !writeXlsxFile(path, table) : !writeCsvFile(path, table.readings, CsvFormat::German));
    QVERIFY(fileBytes(path) != old);
}

void TestExportWriters::tooManyReadingsForASheet()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gross.xlsx"));
    ExportTable table;
    table.readings.fill(reading(1, 1, 1, 0, "", "1"), kXlsxMaxReadings + 1);
    const auto reason = writeXlsxFile(path, table);
    QVERIFY(reason);
    QVERIFY2(reason->reason.contains(QStringLiteral("1048575")), qPrintable(reason->reason));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestExportWriters)
#include "test_export_writers.moc"
