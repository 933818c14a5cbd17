// Blocks over a list's entries, and their figures against values computed here.

#include "evaluation/evaluation.h"

#include <QtTest>
#include <cmath>
#include <numeric>

using namespace kalvento;
using namespace kalvento::evaluation;

namespace {

const QByteArray S(20, '_');
const double kNone = std::nan("");

void compareFigure(const std::optional<double> &actual, double expected, const char *what)
{
    if (std::isnan(expected)) {
        QVERIFY2(!actual, what);
        return;
    }
    QVERIFY2(actual, what);
    QVERIFY2(std::abs(*actual - expected) <= 1e-9 * std::max(1.0, std::abs(expected)),
             qPrintable(QStringLiteral("%1: %2, expected %3").arg(what).arg(*actual, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

} // namespace

class TestFigures : public QObject {
    Q_OBJECT
private slots:
    void blocks_data();
    void blocks();
    void blocksOfAStoreAndAListAgree();
    void figures_data();
    void figures();
    void otherUnits();
    void gauge_data();
    void gauge();
    void shownFigures();
};

void TestFigures::blocks_data()
{
    using L = QList<QByteArray>;
    QTest::addColumn<L>("entries");
    // per block: "first entry, entry count, readings, invalid, closed"
    QTest::addColumn<QStringList>("blocks");

    QTest::newRow("no separator: one block") << L{"Kopf", "1 40.0", "2 41.0"} << QStringList{"0 3 2 0 open"};
    QTest::newRow("empty list: one empty block") << L{} << QStringList{"0 0 0 0 open"};
    QTest::newRow("separators close blocks, text after the last is no block")
        << L{"Block 1", "1 40", "2 ---", S, "Block 2", "1 41", S, "Ende", "16.02.2012"}
        << QStringList{"0 4 1 1 closed", "4 3 1 0 closed"};
    QTest::newRow("readings after the last separator are a block")
        << L{"1 40", S, "1 41", "2 42"} << QStringList{"0 2 1 0 closed", "2 2 2 0 open"};
    QTest::newRow("an invalid reading after the last separator makes a block")
        << L{"1 40", S, "---"} << QStringList{"0 2 1 0 closed", "2 1 0 1 open"};
    QTest::newRow("two separators in a row: an empty block, numbered as the block files")
        << L{"1 40", S, S, "1 41", S} << QStringList{"0 2 1 0 closed", "2 1 0 0 closed", "3 2 1 0 closed"};
}

void TestFigures::blocks()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QStringList, blocks);
    const QList<Block> split = splitBlocks(entries);
    QStringList described;
    for (const Block &b : split)
        described << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(b.firstEntry)
                         .arg(b.entryCount)
                         .arg(b.readings.size())
                         .arg(b.invalidEntries.size())
                         .arg(b.closed ? "closed" : "open");
    QCOMPARE(described, blocks);
    for (qsizetype i = 0; i < split.size(); ++i)
        QCOMPARE(split.at(i).number, int(i) + 1);
}

void TestFigures::blocksOfAStoreAndAListAgree()
{
    const QList<QByteArray> entries{"Block 1", "   1      41.4 \xB5m", "   2      ---", "n= 1", S, "3 38,2 \xB5m N1"};
    const QList<Block> fromList = splitBlocks(entries);
    const QList<Block> fromStore = splitBlocks(LineStore(entries));
    QCOMPARE(fromStore.size(), fromList.size());
    QCOMPARE(fromList.size(), 2);
    for (qsizetype i = 0; i < fromList.size(); ++i) {
        QCOMPARE(fromStore[i].readings.size(), fromList[i].readings.size());
        for (qsizetype k = 0; k < fromList[i].readings.size(); ++k) {
            QCOMPARE(fromStore[i].readings[k].value, fromList[i].readings[k].value);
            QCOMPARE(fromStore[i].readings[k].entry, fromList[i].readings[k].entry);
            QCOMPARE(fromStore[i].readings[k].tag(), fromList[i].readings[k].tag());
        }
        QCOMPARE(fromStore[i].invalidEntries, fromList[i].invalidEntries);
    }
    // every reading keeps the index of its entry
    QCOMPARE(fromList[0].readings[0].entry, 1);
    QCOMPARE(fromList[0].invalidEntries, QList<qsizetype>{2});
    QCOMPARE(fromList[1].readings[0].entry, 5);
    QCOMPARE(fromList[1].readings[0].tag(), QByteArrayView("N1"));
}

void TestFigures::figures_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QList<double>>("values"); // what the figures are made of

    QTest::newRow("one reading") << QList<QByteArray>{"1 41.4 \xB5m"} << QList<double>{41.4};
    QTest::newRow("two readings") << QList<QByteArray>{"1 40", "2 42"} << QList<double>{40, 42};
    QTest::newRow("ten readings with an invalid one and a header")
        << QList<QByteArray>{"TEMBO-SCAN FN", "16.02.2012", "1 41.4 \xB5m", "2 38,2 \xB5m", "3 ---",
                             "4 44.9 \xB5m", "5 40.0 \xB5m", "6 39.5 \xB5m", "7 52.1 \xB5m", "8 47.3 \xB5m",
                             "9 36.8 \xB5m", "10 43.0 \xB5m", "11 45.6 \xB5m"}
        << QList<double>{41.4, 38.2, 44.9, 40.0, 39.5, 52.1, 47.3, 36.8, 43.0, 45.6};
    QTest::newRow("negative field strengths") << QList<QByteArray>{"-0.30 kA/m", "-0.42 kA/m", "0.05 kA/m"}
                                              << QList<double>{-0.30, -0.42, 0.05};
    QTest::newRow("mean of zero: no coefficient") << QList<QByteArray>{"-1", "1"} << QList<double>{-1, 1};
    QTest::newRow("all equal") << QList<QByteArray>{"50", "50", "50"} << QList<double>{50, 50, 50};
    QTest::newRow("no readings") << QList<QByteArray>{"Block 1", "---"} << QList<double>{};
    QTest::newRow("large values, small spread")
        << QList<QByteArray>{"1000000.1", "1000000.2", "1000000.3"} << QList<double>{1000000.1, 1000000.2, 1000000.3};
}

void TestFigures::figures()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QList<double>, values);

    const QList<Block> blocks = splitBlocks(entries);
    QCOMPARE(blocks.size(), 1);
    const Figures f = computeFigures(blocks.first());
    QCOMPARE(f.values, values);
    QCOMPARE(f.n, values.size());

    // computed here the plain way, in long double
    const qsizetype n = values.size();
    double mean = kNone, s = kNone, lo = kNone, hi = kNone, range = kNone, cv = kNone;
    if (n > 0) {
        long double sum = 0;
        for (double v : values)
            sum += v;
        mean = double(sum / n);
        lo = *std::min_element(values.begin(), values.end());
        hi = *std::max_element(values.begin(), values.end());
        range = hi - lo;
    }
    if (n > 1) {
        long double squares = 0;
        for (double v : values)
            squares += (v - (long double)mean) * (v - (long double)mean);
        s = double(std::sqrt(squares / (n - 1)));
        if (mean != 0)
            cv = s / std::abs(mean) * 100;
    }
    compareFigure(f.mean, mean, "mean");
    compareFigure(f.s, s, "s");
    compareFigure(f.min, lo, "min");
    compareFigure(f.max, hi, "max");
    compareFigure(f.range, range, "range");
    compareFigure(f.cv, cv, "cv");
    qsizetype invalid = 0;
    for (const QByteArray &e : entries)
        invalid += readEntry(e).kind == EntryKind::InvalidReading;
    QCOMPARE(f.invalid, invalid);
}

void TestFigures::otherUnits()
{
    const QList<QByteArray> entries{"1 41.4 \xB5m", "2 1.6 mil", "3 38.2 um", "4 0.05 mm", "5 40.0 \xC2\xB5m", "6 1.7 mils"};
    const Figures f = computeFigures(splitBlocks(entries).first());
    QCOMPARE(f.unit, Unit::Micrometre); // all three spellings of µm are one unit
    QCOMPARE(f.values, (QList<double>{41.4, 38.2, 40.0}));
    QCOMPARE(f.valueEntries, (QList<qsizetype>{0, 2, 4}));
    QCOMPARE(f.otherUnitReadings, 3);
    QCOMPARE(f.otherUnits, (QList<Unit>{Unit::Mil, Unit::Millimetre}));
    QCOMPARE(otherUnitWarning(f), QStringLiteral("3 Messwerte in anderer Einheit (mil, mm) nicht ausgewertet; "
                                                 "die Kennwerte gelten für die Messwerte in µm."));

    const Figures single = computeFigures(splitBlocks(QList<QByteArray>{"1 40", "2 41"}).first());
    QCOMPARE(otherUnitWarning(single), QString());
}

void TestFigures::gauge_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QStringList>("agreements"); // "key yes|no" in the order n, mean, s, min, max
    QTest::addColumn<QStringList>("texts");

    // readings 40.0, 41.0, 43.0: mean 41.333.., s 1.5275..
    const QList<QByteArray> readings{"1 40.0 \xB5m", "2 41.0 \xB5m", "3 43.0 \xB5m"};
    QTest::newRow("the instrument's n, mean and s agree")
        << (readings + QList<QByteArray>{"n= 3", "Mittelwert 41.3 \xB5m", "s= 1.5"})
        << QStringList{"n yes", "mean yes", "s yes"} << QStringList{};
    QTest::newRow("mean within the rounding of figure and readings")
        << (readings + QList<QByteArray>{"x= 41.4"}) << QStringList{"mean yes"} << QStringList{};
    QTest::newRow("mean beyond the rounding")
        << (readings + QList<QByteArray>{"Mittelwert 41.5 \xB5m"}) << QStringList{"mean no"}
        << QStringList{"Gerät: Mittelwert 41,5 µm, berechnet 41,33 µm."};
    QTest::newRow("count differs")
        << (readings + QList<QByteArray>{"Anzahl 4"}) << QStringList{"n no"}
        << QStringList{"Gerät: Anzahl 4, berechnet 3."};
    QTest::newRow("min and max")
        << (readings + QList<QByteArray>{"Max 43.0", "Min 39.0"}) << QStringList{"min no", "max yes"}
        << QStringList{"Gerät: Minimum 39,0 µm, berechnet 40,00 µm."};
    QTest::newRow("a header's limit before the readings is no figure")
        << (QList<QByteArray>{"Min 20.0 \xB5m"} + readings) << QStringList{} << QStringList{};
    QTest::newRow("the last line of a kind counts")
        << (readings + QList<QByteArray>{"Mittelwert 50.0", "Mittelwert 41.3"}) << QStringList{"mean yes"}
        << QStringList{};
    QTest::newRow("s from a single reading cannot be checked")
        << QList<QByteArray>{"1 40.0", "s= 0.0"} << QStringList{"s no"}
        << QStringList{"Gerät: Standardabweichung 0,0, berechnet nicht bestimmbar."};
}

void TestFigures::gauge()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QStringList, agreements);
    QFETCH(QStringList, texts);
    const Figures f = computeFigures(splitBlocks(entries).first());
    QStringList described;
    bool anyDisagrees = false;
    for (const GaugeComparison &c : f.gauge) {
        described << statisticKey(c.gauge.statistic) + (c.agrees ? " yes" : " no");
        anyDisagrees = anyDisagrees || !c.agrees;
    }
    QCOMPARE(described, agreements);
    QCOMPARE(f.gaugeDisagrees, anyDisagrees);
    QCOMPARE(gaugeDisagreements(f), texts);
}

void TestFigures::shownFigures()
{
    const Figures f = computeFigures(
        splitBlocks(QList<QByteArray>{"1 41.4 \xB5m", "2 38.2 \xB5m", "3 44.95 \xB5m", "4 ---"}).first());
    // the readings have up to two decimals: min, max and range with two, mean and s with three
    QCOMPARE(germanFigure(f, FigureColumn::N), QStringLiteral("3"));
    QCOMPARE(germanFigure(f, FigureColumn::Mean), QStringLiteral("41,517"));
    QCOMPARE(germanFigure(f, FigureColumn::S), QStringLiteral("3,377"));
    QCOMPARE(germanFigure(f, FigureColumn::Min), QStringLiteral("38,20"));
    QCOMPARE(germanFigure(f, FigureColumn::Max), QStringLiteral("44,95"));
    QCOMPARE(germanFigure(f, FigureColumn::Range), QStringLiteral("6,75"));
    QCOMPARE(germanFigure(f, FigureColumn::Cv), QStringLiteral("8,1"));
    QCOMPARE(germanFigure(f, FigureColumn::Invalid), QStringLiteral("1"));

    const Figures one = computeFigures(splitBlocks(QList<QByteArray>{"40"}).first());
    QCOMPARE(germanFigure(one, FigureColumn::S), QStringLiteral("–"));
    QCOMPARE(germanFigure(one, FigureColumn::Cv), QStringLiteral("–"));
}

QTEST_APPLESS_MAIN(TestFigures)
#include "test_figures.moc"
