// What an entry is to the evaluation: separator, reading, invalid reading, the
// instrument's own figure, or other text.

#include "evaluation/german_numbers.h"
#include "evaluation/reading_rule.h"

#include <QtTest>
#include <cmath>

using namespace kalvento::evaluation;

Q_DECLARE_METATYPE(kalvento::evaluation::EntryKind)
Q_DECLARE_METATYPE(kalvento::evaluation::Unit)
Q_DECLARE_METATYPE(kalvento::evaluation::Statistic)

class TestReadingRule : public QObject {
    Q_OBJECT
private slots:
    void entry_data();
    void entry();
    void germanNumber_data();
    void germanNumber();
    void readDecimal_data();
    void readDecimal();
};

void TestReadingRule::entry_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<EntryKind>("kind");
    QTest::addColumn<QByteArray>("number"); // the number's text as it stands in the entry
    QTest::addColumn<double>("value");
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<Statistic>("statistic");

    const auto reading = [](const char *name, const QByteArray &entry, const QByteArray &number, double value,
                            Unit unit, int decimals, const QByteArray &tag = {}) {
        QTest::newRow(name) << entry << EntryKind::Reading << number << value << unit << decimals << tag
                            << Statistic::Count;
    };
    const auto invalid = [](const char *name, const QByteArray &entry, Unit unit, const QByteArray &tag = {}) {
        QTest::newRow(name) << entry << EntryKind::InvalidReading << QByteArray() << 0.0 << unit << 0 << tag
                            << Statistic::Count;
    };
    const auto figure = [](const char *name, const QByteArray &entry, Statistic statistic, const QByteArray &number,
                           double value, Unit unit, int decimals) {
        QTest::newRow(name) << entry << EntryKind::GaugeFigure << number << value << unit << decimals << QByteArray()
                            << statistic;
    };
    const auto other = [](const char *name, const QByteArray &entry, EntryKind kind = EntryKind::Other) {
        QTest::newRow(name) << entry << kind << QByteArray() << 0.0 << Unit::None << 0 << QByteArray()
                            << Statistic::Count;
    };

    // the rows of the README's table
    reading("bare number", "12.5", "12.5", 12.5, Unit::None, 1);
    reading("index, µm as the byte 0xB5", "   1      41.4 \xB5m", "41.4", 41.4, Unit::Micrometre, 1);
    reading("zero-padded index, decimal comma, UTF-8 µm", "0007   38,2 \xC2\xB5m", "38,2", 38.2, Unit::Micrometre, 1);
    reading("mil and a probe tag", "3.14 mil  N1", "3.14", 3.14, Unit::Mil, 2, "N1");
    reading("index with colon, negative field", "12: -0.30 kA/m", "-0.30", -0.30, Unit::KiloAmperePerMetre, 2);
    invalid("dashes and a tag", "     ---      F1", Unit::None, "F1");
    figure("Mittelwert", "Mittelwert 41.2 \xB5m", Statistic::Mean, "41.2", 41.2, Unit::Micrometre, 1);
    figure("n=", "n= 12", Statistic::Count, "12", 12, Unit::None, 0);
    figure("s=", "s= 1.3", Statistic::Deviation, "1.3", 1.3, Unit::None, 1);
    other("date", "16.02.2012");
    other("time", "16:00");
    other("block header", "Block 1");

    // separators, as the block split decides
    other("20 underscores", QByteArray(20, '_'), EntryKind::Separator);
    other("underscores inside text", "Summe " + QByteArray(20, '_') + " Ende", EntryKind::Separator);
    other("19 underscores", QByteArray(19, '_'));

    // the frame of a reading
    reading("LF before it (lines that end in CR LF)", "\n   2      40.8 \xB5m", "40.8", 40.8, Unit::Micrometre, 1);
    reading("tab and CR around it", "\t7\t55 \xB5m\r", "55", 55, Unit::Micrometre, 0);
    reading("unit right after the number", "41.4\xB5m", "41.4", 41.4, Unit::Micrometre, 1);
    reading("um", "41.4 um", "41.4", 41.4, Unit::Micrometre, 1);
    reading("Greek mu", "41.4 \xCE\xBCm", "41.4", 41.4, Unit::Micrometre, 1);
    reading("mils reported as mil", "1. 2,05 mils", "2,05", 2.05, Unit::Mil, 2);
    reading("index with parenthesis", "3) 5", "5", 5, Unit::None, 0);
    reading("two numbers: index and value", "12 13", "13", 13, Unit::None, 0);
    reading("a number with a unit has no index", "12 \xB5m", "12", 12, Unit::Micrometre, 0);
    reading("plus sign", "+5.0 mm", "+5.0", 5.0, Unit::Millimetre, 1);
    reading("A/m", "4 -120 A/m", "-120", -120, Unit::AmperePerMetre, 0);
    reading("mT and tag Fe", "0.35 mT Fe", "0.35", 0.35, Unit::MilliTesla, 2, "Fe");
    reading("µT", "1 12.0 \xB5T", "12.0", 12.0, Unit::MicroTesla, 1);
    reading("G is a unit", "12.5 G", "12.5", 12.5, Unit::Gauss, 1);
    reading("Oe", "3 1.25 Oe NFe", "1.25", 1.25, Unit::Oersted, 2, "NFe");
    reading("F is a tag", "12.5 F", "12.5", 12.5, Unit::None, 1, "F");
    reading("trailing zeros count as decimals", "40.00", "40.00", 40.0, Unit::None, 2);
    invalid("dashes alone", "---", Unit::None);
    invalid("dashes with index and unit", "  4   --.- \xB5m", Unit::Micrometre);
    invalid("two dashes", "5: -- mil", Unit::Mil);

    other("one dash", "-");
    other("a ruling line of dashes", QByteArray(20, '-'));
    other("index colon without blank", "12:-0.30");
    other("number then a word", "12.5 Messung");
    other("two tags", "12.5 \xB5m N1 F1");
    other("micro sign without m", "12.5 \xB5");
    other("exponent", "1e5");
    other("point without digits after", "5.");
    other("three numbers", "1 2 3");
    other("two decimal separators", "1.2.3");
    other("thousands grouping", "1,234.5");
    other("unit alone", "\xB5m");
    other("empty", "");
    other("blanks", "  \t ");
    other("instrument name", "TEMBO-SCAN FN");

    // the instrument's own figures
    figure("MEAN: any case", "MEAN: 41,2", Statistic::Mean, "41,2", 41.2, Unit::None, 1);
    figure("x", "x 40.95 \xB5m", Statistic::Mean, "40.95", 40.95, Unit::Micrometre, 2);
    figure("Mittel", "Mittel = 0.35 mT", Statistic::Mean, "0.35", 0.35, Unit::MilliTesla, 2);
    figure("Std", "Std 1.3 \xB5m", Statistic::Deviation, "1.3", 1.3, Unit::Micrometre, 1);
    figure("Max glued", "Max=44.1\xB5m", Statistic::Maximum, "44.1", 44.1, Unit::Micrometre, 1);
    figure("Minimum with colon", "Minimum:38.2 \xB5m", Statistic::Minimum, "38.2", 38.2, Unit::Micrometre, 1);
    figure("min", "min -0.40 kA/m", Statistic::Minimum, "-0.40", -0.40, Unit::KiloAmperePerMetre, 2);
    figure("Anzahl", "Anzahl 12", Statistic::Count, "12", 12, Unit::None, 0);
    other("count with a fraction", "n= 12.5");
    other("label glued to the number", "n12");
    other("unknown label", "Summe 12");
    other("figure and more text", "Mittelwert 41.2 \xB5m gut");
}

void TestReadingRule::entry()
{
    QFETCH(QByteArray, entry);
    QFETCH(EntryKind, kind);
    QFETCH(QByteArray, number);
    QFETCH(double, value);
    QFETCH(Unit, unit);
    QFETCH(int, decimals);
    QFETCH(QByteArray, tag);
    QFETCH(Statistic, statistic);

    const EntryReading read = readEntry(entry);
    QCOMPARE(read.kind, kind);
    QCOMPARE(read.numberIn(entry).toByteArray(), number);
    QCOMPARE(read.tagIn(entry).toByteArray(), tag);
    if (kind == EntryKind::Reading || kind == EntryKind::GaugeFigure) {
        QCOMPARE(read.value, value);
        QCOMPARE(read.decimals, decimals);
    }
    if (kind != EntryKind::Separator && kind != EntryKind::Other)
        QCOMPARE(read.unit, unit);
    if (kind == EntryKind::GaugeFigure)
        QCOMPARE(read.statistic, statistic);
}

void TestReadingRule::germanNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("shortest");
    QTest::newRow("decimal comma") << 41.25 << 2 << "41,25" << "41,25";
    QTest::newRow("rounds") << 41.256 << 2 << "41,26" << "41,256";
    QTest::newRow("half away from zero") << 41.125 << 2 << "41,13" << "41,125";
    QTest::newRow("negative half away from zero") << -0.125 << 2 << "-0,13" << "-0,125";
    QTest::newRow("a decimal tie written in binary just below it") << 1.15 << 1 << "1,2" << "1,15";
    QTest::newRow("whole") << 40.0 << 1 << "40,0" << "40";
    QTest::newRow("no decimals") << 12.0 << 0 << "12" << "12";
    QTest::newRow("negative") << -0.3 << 2 << "-0,30" << "-0,3";
    QTest::newRow("no minus sign on a rounded zero") << -0.001 << 2 << "0,00" << "-0,001";
    QTest::newRow("large, no grouping") << 1234567.5 << 1 << "1234567,5" << "1234567,5";
    QTest::newRow("beyond a gauge: an exponent keeps it short") << 1e300 << 2 << "1e+300" << "1e+300";
    QTest::newRow("beyond with a fraction") << 1.5e16 << 1 << "1,5e+16" << "1,5e+16";
    QTest::newRow("binary writing of 0.8 x 35") << 0.8 * 35 << 1 << "28,0" << "28";
    QTest::newRow("not a number") << std::nan("") << 2 << "–" << "–";
}

void TestReadingRule::germanNumber()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, fixed);
    QFETCH(QString, shortest);
    QCOMPARE(kalvento::evaluation::germanNumber(value, decimals), fixed);
    QCOMPARE(germanNumberShortest(value), shortest);
}

void TestReadingRule::readDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "40" << true << 40.0;
    QTest::newRow("point") << "37.5" << true << 37.5;
    QTest::newRow("comma") << "37,5" << true << 37.5;
    QTest::newRow("negative with comma") << "-2,5" << true << -2.5;
    QTest::newRow("blanks around") << " 40 " << true << 40.0;
    QTest::newRow("comma first") << ",5" << true << 0.5;
    QTest::newRow("comma last") << "5," << true << 5.0;
    QTest::newRow("two separators") << "1.234,5" << false << 0.0;
    QTest::newRow("word") << "vierzig" << false << 0.0;
    QTest::newRow("unit after it") << "40µm" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("exponent") << "4e1" << false << 0.0;
    QTest::newRow("sign inside") << "4-1" << false << 0.0;
}

void TestReadingRule::readDecimal()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    const auto read = kalvento::evaluation::readDecimal(text);
    QCOMPARE(read.has_value(), isNumber);
    if (read)
        QCOMPARE(*read, value);
}

QTEST_APPLESS_MAIN(TestReadingRule)
#include "test_reading_rule.moc"
