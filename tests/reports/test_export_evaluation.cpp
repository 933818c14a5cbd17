// The export's rows made from an evaluated list: readings and invalid readings in
// the list's order, numbered within their block; figures, verdict and remarks per block.

#include "evaluation/evaluation.h"
#include "reports/export_evaluation.h"

#include <QTest>

using namespace kalvento;
using namespace kalvento::evaluation;

namespace {

// Two blocks as a gauge prints them: a header, readings with an invalid one and one
// in another unit, the gauge's own count, a separator; then a block that passes.
const QList<QByteArray> kList{
    "Block 1",
    "   1      41.4 \xb5m",
    "   2      ---  \xb5m",
    "   3      38,2 \xb5m",
    "   4      1.55 mil",
    "n= 3",
    "____________________",
    "Block 2",
    "   1      52.0 \xb5m  N1",
    "     ---      F1",
    "   3      50.5 \xb5m",
};

RuleLimits iso19840(double ndft)
{
    RuleLimits limits;
    limits.rule = RuleKind::Iso19840;
    limits.nominal = ndft;
    return limits;
}

} // namespace

class TestExportEvaluation : public QObject {
    Q_OBJECT
private slots:
    void readingRows_data();
    void readingRows();
    void blockRows();
    void withoutRule();
};

void TestExportEvaluation::readingRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("number");
    QTest::addColumn<QVariant>("value"); // invalid: none
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("entry");
    QTest::newRow("first reading") << 0 << 1 << 1 << QVariant(41.4) << 1 << "µm" << 1;
    QTest::newRow("invalid, in its place, with its unit") << 1 << 1 << 2 << QVariant() << 0 << "µm" << 2;
    QTest::newRow("decimal comma") << 2 << 1 << 3 << QVariant(38.2) << 1 << "µm" << 3;
    QTest::newRow("other unit: listed as sent") << 3 << 1 << 4 << QVariant(1.55) << 2 << "mil" << 4;
    QTest::newRow("second block starts at 1") << 4 << 2 << 1 << QVariant(52.0) << 1 << "µm" << 8;
    QTest::newRow("invalid without a unit") << 5 << 2 << 2 << QVariant() << 0 << "" << 9;
    QTest::newRow("after it") << 6 << 2 << 3 << QVariant(50.5) << 1 << "µm" << 10;
}

void TestExportEvaluation::readingRows()
{
    QFETCH(int, row);
    QFETCH(int, block);
    QFETCH(int, number);
    QFETCH(QVariant, value);
    QFETCH(int, decimals);
    QFETCH(QString, unit);
    QFETCH(int, entry);
    const LineStore entries(kList);
    const ExportTable table = exportTable(entries, evaluate(entries, iso19840(40)));
    QCOMPARE(table.readings.size(), 7); // headers, the gauge's count, the separator: no rows
    const ExportReading &r = table.readings[row];
    QCOMPARE(r.block, block);
    QCOMPARE(r.number, number);
    QCOMPARE(r.value.has_value(), value.isValid());
    if (r.value)
        QCOMPARE(*r.value, value.toDouble());
    QCOMPARE(r.decimals, decimals);
    QCOMPARE(r.unit, unit);
    QCOMPARE(r.entry, kList[entry]); // as received, byte for byte
}

void TestExportEvaluation::blockRows()
{
    const LineStore entries(kList);
    const ExportTable table = exportTable(entries, evaluate(entries, iso19840(40)));
    QCOMPARE(table.blocks.size(), 2);
    const ExportBlock &first = table.blocks[0];
    QCOMPARE(first.block, 1);
    QCOMPARE(first.unit, QStringLiteral("µm"));
    QCOMPARE(first.n, 2);
    QCOMPARE(first.invalid, 1);
    QCOMPARE(*first.mean, (41.4 + 38.2) / 2);
    QCOMPARE(*first.min, 38.2);
    QCOMPARE(first.decimals, 1);
    QCOMPARE(first.meanDecimals, 2);
    QCOMPARE(first.verdict, QStringLiteral("nicht bestanden"));
    QVERIFY(!first.reasons.isEmpty());
    // the reading in mil and the gauge's count that disagrees are remarked on
    QVERIFY2(first.notes.join(' ').contains(QStringLiteral("mil")), qPrintable(first.notes.join('|')));
    QVERIFY2(first.notes.join(' ').contains(QStringLiteral("Gerät")), qPrintable(first.notes.join('|')));

    const ExportBlock &second = table.blocks[1];
    QCOMPARE(second.n, 2);
    QCOMPARE(second.invalid, 1);
    QCOMPARE(second.verdict, QStringLiteral("bestanden"));
    QVERIFY(second.reasons.isEmpty());

    QCOMPARE(table.rule, QStringLiteral("ISO 19840: NDFT 40 µm"));
    QVERIFY2(table.verdict.startsWith(QStringLiteral("nicht bestanden: Block 1")), qPrintable(table.verdict));
}

void TestExportEvaluation::withoutRule()
{
    const LineStore entries(kList);
    const ExportTable table = exportTable(entries, evaluate(entries));
    QCOMPARE(table.readings.size(), 7);
    QVERIFY(table.rule.isEmpty());
    QVERIFY(table.verdict.isEmpty());
    QVERIFY(table.blocks[0].verdict.isEmpty());
    QVERIFY(table.blocks[0].reasons.isEmpty());
}

QTEST_GUILESS_MAIN(TestExportEvaluation)
#include "test_export_evaluation.moc"
