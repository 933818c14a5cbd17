// The inspection rules on both sides of every boundary, their limits, and the
// verdict of a whole list.

#include "evaluation/evaluation.h"

#include <QtTest>

using namespace kalvento;
using namespace kalvento::evaluation;

Q_DECLARE_METATYPE(kalvento::evaluation::RuleLimits)
Q_DECLARE_METATYPE(kalvento::evaluation::Verdict)

namespace {

const QByteArray S(20, '_');

RuleLimits plain(std::optional<double> minimum, std::optional<double> maximum)
{
    RuleLimits l;
    l.rule = RuleKind::Plain;
    l.minimum = minimum;
    l.maximum = maximum;
    return l;
}

RuleLimits iso(double ndft, std::optional<double> maximum = std::nullopt)
{
    RuleLimits l;
    l.rule = RuleKind::Iso19840;
    l.nominal = ndft;
    l.maximum = maximum;
    return l;
}

RuleLimits imo(double ndft)
{
    RuleLimits l;
    l.rule = RuleKind::ImoPspc;
    l.nominal = ndft;
    return l;
}

RuleLimits sspc(double minimum, double maximum, int spot = kDefaultSpotSize)
{
    RuleLimits l;
    l.rule = RuleKind::SspcPa2;
    l.minimum = minimum;
    l.maximum = maximum;
    l.spotSize = spot;
    return l;
}

// A block of readings in µm, written with a decimal point as a gauge does.
QList<QByteArray> readings(const QList<double> &values)
{
    QList<QByteArray> entries;
    for (qsizetype i = 0; i < values.size(); ++i)
        entries << QByteArray::number(i + 1) + "  " + QByteArray::number(values.at(i), 'f', 1) + " \xB5m";
    return entries;
}

QList<double> repeated(double value, int count)
{
    return QList<double>(count, value);
}

} // namespace

class TestRules : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void limitsProblems_data();
    void limitsProblems();
    void names();
    void wholeList();
};

void TestRules::rule_data()
{
    QTest::addColumn<RuleLimits>("limits");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QStringList>("reasons");

    const auto pass = [](const char *name, const RuleLimits &l, const QList<double> &v) {
        QTest::newRow(name) << l << v << Verdict::Pass << QStringList{};
    };
    const auto fail = [](const char *name, const RuleLimits &l, const QList<double> &v, const QStringList &reasons) {
        QTest::newRow(name) << l << v << Verdict::Fail << reasons;
    };

    // plain: both ends included
    pass("plain: on the minimum", plain(40, std::nullopt), {40.0, 55.0});
    fail("plain: below the minimum", plain(40, std::nullopt), {39.9, 55.0, 38.5},
         {"2 Messwerte unter dem Minimum 40 µm, kleinster 38,5 µm."});
    pass("plain: on the maximum", plain(std::nullopt, 60), {60.0, 20.0});
    fail("plain: above the maximum", plain(std::nullopt, 60), {60.1, 20.0},
         {"1 Messwert über dem Maximum 60 µm, größter 60,1 µm."});
    fail("plain: both sides", plain(40, 60), {39.0, 61.0},
         {"1 Messwert unter dem Minimum 40 µm, kleinster 39,0 µm.",
          "1 Messwert über dem Maximum 60 µm, größter 61,0 µm."});
    pass("plain: decimal limits", plain(-0.5, 0.5), {-0.5, 0.5});

    // iso19840, NDFT 40: 80 % is 32
    pass("iso: mean on the NDFT", iso(40), {40.0, 40.0, 40.0, 40.0, 40.0});
    fail("iso: mean just below the NDFT", iso(40), {39.9, 40.0, 40.0, 40.0, 40.0, 40.0},
         {"Mittelwert 39,98 µm unter der NDFT 40 µm."});
    pass("iso: a reading on 80 %, 1 of 10 from 80 % to below NDFT",
         iso(40), QList<double>{32.0} + repeated(45.0, 9));
    fail("iso: a reading below 80 %", iso(40), QList<double>{31.9} + repeated(45.0, 9),
         {"1 Messwert unter 80 % der NDFT (32 µm), kleinster 31,9 µm."});
    pass("iso: 19 % of the readings from 80 % to below NDFT",
         iso(40), repeated(39.9, 19) + repeated(50.0, 81));
    fail("iso: 20 % of the readings from 80 % to below NDFT",
         iso(40), repeated(39.9, 2) + repeated(50.0, 8),
         {"2 von 10 Messwerten (20 %) von 80 % der NDFT (32 µm) bis unter der NDFT 40 µm; "
          "erlaubt sind weniger als 20 %."});
    fail("iso: 1 of 5 is already 20 %", iso(40), QList<double>{32.0} + repeated(50.0, 4),
         {"1 von 5 Messwerten (20 %) von 80 % der NDFT (32 µm) bis unter der NDFT 40 µm; "
          "erlaubt sind weniger als 20 %."});
    pass("iso: readings on the NDFT are not below it", iso(40), repeated(40.0, 10));
    pass("iso: on the maximum", iso(40, 120), {40.0, 120.0});
    fail("iso: above the maximum", iso(40, 120), {40.0, 120.1},
         {"1 Messwert über dem Maximum 120 µm, größter 120,1 µm."});
    pass("iso: 80 % of 35 is 28, written in binary just above it",
         iso(35), QList<double>{28.0} + repeated(40.0, 9));

    // imo-pspc, NDFT 40: 90 % is 36
    pass("imo: 9 of 10 reach the NDFT, one on 90 %", imo(40), QList<double>{36.0} + repeated(40.0, 9));
    fail("imo: one below 90 %", imo(40), QList<double>{35.9} + repeated(40.0, 9),
         {"1 Messwert unter 90 % der NDFT (36 µm), kleinster 35,9 µm."});
    fail("imo: 8 of 10 reach the NDFT", imo(40), QList<double>{39.9, 38.0} + repeated(41.0, 8),
         {"Nur 8 von 10 Messwerten (80 %) erreichen die NDFT 40 µm; verlangt sind mindestens 90 %."});
    fail("imo: 89 of 100", imo(40), repeated(39.0, 11) + repeated(41.0, 89),
         {"Nur 89 von 100 Messwerten (89 %) erreichen die NDFT 40 µm; verlangt sind mindestens 90 %."});
    pass("imo: 90 of 100", imo(40), repeated(39.0, 10) + repeated(41.0, 90));

    // sspc-pa2, minimum 40, maximum 60: spots from 32 to 72
    pass("sspc: a spot on 80 % of the minimum", sspc(40, 60), {32.0, 32.0, 32.0, 48.0, 48.0, 48.0});
    fail("sspc: a spot below 80 % of the minimum", sspc(40, 60), {31.9, 32.0, 32.0, 48.0, 48.0, 48.1},
         {"Spot 1 (Messwerte 1–3): Mittel 31,97 µm unter 80 % des Minimums (32 µm)."});
    pass("sspc: a spot on 120 % of the maximum", sspc(40, 60), {72.0, 72.0, 72.0, 48.0, 48.0, 48.0});
    fail("sspc: a spot above 120 % of the maximum", sspc(40, 60), {48.0, 48.0, 48.0, 72.0, 72.0, 72.3},
         {"Spot 2 (Messwerte 4–6): Mittel 72,10 µm über 120 % des Maximums (72 µm).",
          "Mittel der Spots 60,05 µm über dem Maximum 60 µm."});
    fail("sspc: mean of the spots below the minimum", sspc(40, 60), {39.0, 39.0, 39.0, 40.0, 40.0, 40.6},
         {"Mittel der Spots 39,60 µm unter dem Minimum 40 µm."});
    pass("sspc: mean of the spots on the minimum", sspc(40, 60), {39.0, 39.0, 39.0, 41.0, 41.0, 41.0});
    pass("sspc: readings after the last spot are not judged", sspc(40, 60), {50.0, 50.0, 50.0, 5.0, 500.0});
    pass("sspc: spots of one reading", sspc(40, 60, 1), {40.0, 60.0});
    fail("sspc: fewer readings than a spot", sspc(40, 60), {50.0, 50.0},
         {"Kein vollständiger Spot: 2 Messwerte, ein Spot umfasst 3."});
    fail("sspc: more than ten failing spots are counted", sspc(40, 60, 1), repeated(10.0, 12) + repeated(100.0, 1),
         {"Spot 1 (Messwert 1): Mittel 10,00 µm unter 80 % des Minimums (32 µm).",
          "Spot 2 (Messwert 2): Mittel 10,00 µm unter 80 % des Minimums (32 µm).",
          "Spot 3 (Messwert 3): Mittel 10,00 µm unter 80 % des Minimums (32 µm).",
          "Spot 4 (Messwert 4): Mittel 10,00 µm unter 80 % des Minimums (32 µm).",
          "Spot 5 (Messwert 5): Mittel 10,00 µm unter 80 % des Minimums (32 µm).",
          "Spot 6 (Messwert 6): Mittel 10,00 µm unter 80 % des Minimums (32 µm).",
          "Spot 7 (Messwert 7): Mittel 10,00 µm unter 80 % des Minimums (32 µm).",
          "Spot 8 (Messwert 8): Mittel 10,00 µm unter 80 % des Minimums (32 µm).",
          "Spot 9 (Messwert 9): Mittel 10,00 µm unter 80 % des Minimums (32 µm).",
          "Spot 10 (Messwert 10): Mittel 10,00 µm unter 80 % des Minimums (32 µm).",
          "3 weitere Spots außerhalb der Grenzen.", "Mittel der Spots 16,92 µm unter dem Minimum 40 µm."});
}

void TestRules::rule()
{
    QFETCH(RuleLimits, limits);
    QFETCH(QList<double>, values);
    QFETCH(Verdict, verdict);
    QFETCH(QStringList, reasons);
    const Evaluation result = evaluate(readings(values), limits);
    QCOMPARE(result.blocks.size(), 1);
    const BlockVerdict &judged = result.blocks.first().verdict;
    QCOMPARE(judged.reasons, reasons);
    QCOMPARE(judged.verdict, verdict);
    QCOMPARE(result.verdict, verdict);
}

void TestRules::limitsProblems_data()
{
    QTest::addColumn<RuleLimits>("limits");
    QTest::addColumn<QString>("problem"); // empty: sound

    RuleLimits none;
    QTest::newRow("no rule") << none << QString();
    QTest::newRow("plain without limits") << plain(std::nullopt, std::nullopt)
                                          << "Grenzwerte verlangen ein Minimum oder ein Maximum.";
    QTest::newRow("plain with a minimum only") << plain(40, std::nullopt) << QString();
    QTest::newRow("plain minimum above maximum") << plain(60, 40) << "Das Minimum 60 ist größer als das Maximum 40.";
    QTest::newRow("plain minimum equal to maximum") << plain(40, 40) << QString();
    RuleLimits isoWithout;
    isoWithout.rule = RuleKind::Iso19840;
    QTest::newRow("iso without NDFT") << isoWithout << "ISO 19840 verlangt die Sollschichtdicke (NDFT).";
    QTest::newRow("iso NDFT 0") << iso(0) << "Die Sollschichtdicke (NDFT) muss größer als 0 sein.";
    QTest::newRow("iso maximum below NDFT") << iso(40, 39.5) << "Das Maximum 39,5 ist kleiner als die NDFT 40.";
    QTest::newRow("imo NDFT below 0") << imo(-1) << "Die Sollschichtdicke (NDFT) muss größer als 0 sein.";
    RuleLimits sspcWithout = sspc(40, 60);
    sspcWithout.maximum.reset();
    QTest::newRow("sspc without maximum") << sspcWithout << "SSPC-PA 2 verlangt ein Maximum.";
    QTest::newRow("sspc spot of 0") << sspc(40, 60, 0) << "Ein Spot umfasst mindestens 1 Messwert.";
    RuleLimits imoWithMinimum = imo(40);
    imoWithMinimum.minimum = 100; // not taken by the rule: not looked at
    QTest::newRow("a limit the rule does not take") << imoWithMinimum << QString();
}

void TestRules::limitsProblems()
{
    QFETCH(RuleLimits, limits);
    QFETCH(QString, problem);
    const auto found = checkLimits(limits);
    QCOMPARE(found ? found->text : QString(), problem);
    // unsound limits judge nothing
    const Evaluation result = evaluate(readings({50.0}), limits);
    if (!problem.isEmpty()) {
        QCOMPARE(result.verdict, Verdict::None);
        QCOMPARE(result.blocks.first().verdict.verdict, Verdict::None);
        QCOMPARE(result.reasons, QStringList{problem});
    }
}

void TestRules::names()
{
    for (RuleKind rule : allRules())
        QVERIFY(ruleFromName(ruleName(rule)) == rule);
    QCOMPARE(ruleName(RuleKind::ImoPspc), QStringLiteral("imo-pspc"));
    QVERIFY(!ruleFromName(u"ISO19840"));
    QVERIFY(!ruleFromName(u""));
    QCOMPARE(germanLimits(iso(40, 120.5), Unit::Micrometre), QStringLiteral("ISO 19840: NDFT 40 µm, Maximum 120,5 µm"));
    QCOMPARE(germanLimits(sspc(40, 60), Unit::Mil),
             QStringLiteral("SSPC-PA 2: Minimum 40 mil, Maximum 60 mil, 3 Messwerte je Spot"));
    QCOMPARE(germanLimits(RuleLimits(), Unit::None), QStringLiteral("keine Regel"));
}

void TestRules::wholeList()
{
    // block 1 passes, block 2 fails, block 3 holds no reading, the text after the last separator is none
    const QList<QByteArray> entries = readings({45.0, 50.0}) + QList<QByteArray>{S} + readings({45.0, 30.0})
                                      + QList<QByteArray>{S, "Block 3", "---", S, "Ende"};
    const Evaluation judged = evaluate(entries, plain(40, std::nullopt));
    QCOMPARE(judged.blocks.size(), 3);
    QCOMPARE(judged.blocks[0].verdict.verdict, Verdict::Pass);
    QCOMPARE(judged.blocks[1].verdict.verdict, Verdict::Fail);
    QCOMPARE(judged.blocks[2].verdict.verdict, Verdict::None);
    QCOMPARE(judged.verdict, Verdict::Fail);
    QCOMPARE(judged.reasons, QStringList{"Block 2 nicht bestanden."});

    const Evaluation passed = evaluate(entries.mid(0, 3), plain(40, std::nullopt));
    QCOMPARE(passed.verdict, Verdict::Pass);
    QVERIFY(passed.reasons.isEmpty());

    const Evaluation unjudged = evaluate(entries);
    QCOMPARE(unjudged.verdict, Verdict::None);
    QCOMPARE(unjudged.blocks[1].verdict.verdict, Verdict::None);

    // a rule over nothing to judge is no pass
    const Evaluation empty = evaluate(QList<QByteArray>{"Block 1", "---"}, plain(40, std::nullopt));
    QCOMPARE(empty.verdict, Verdict::Fail);
    QCOMPARE(empty.reasons, QStringList{"Keine Messwerte zum Bewerten."});

    // the leftover readings of sspc-pa2 are reported
    const Evaluation spots = evaluate(readings({50.0, 50.0, 50.0, 50.0}), sspc(40, 60));
    QCOMPARE(spots.blocks[0].verdict.notes, QStringList{"1 Messwert nach dem letzten vollständigen Spot nicht bewertet."});
    QCOMPARE(spots.blocks[0].verdict.spots.size(), 1);
}

QTEST_APPLESS_MAIN(TestRules)
#include "test_rules.moc"
