#include "evaluation/rules.h"

#include "evaluation/german_numbers.h"

#include <algorithm>
#include <cmath>

namespace kalvento::evaluation {

namespace {

// At most this many failing spots are named one by one; the rest are counted.
constexpr int kNamedSpots = 10;

// Readings are written with a few decimals, limits are typed: a difference below
// this share of the numbers is the binary writing of decimals (0.8 × 35 is
// 28.000000000000004), not a reading beyond a limit.
bool below(double value, double limit)
{
    const double slack = 1e-9 * std::max({1.0, std::abs(value), std::abs(limit)});
    return value < limit - slack;
}

bool above(double value, double limit)
{
    return below(limit, value);
}

QString readingsCount(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 Messwert") : QStringLiteral("%1 Messwerte").arg(n);
}

QString percent(qsizetype part, qsizetype whole)
{
    return germanNumberShortest(100.0 * double(part) / double(whole), 1) + QStringLiteral(" %");
}

// Writes the German texts of one block's judgement.
class Judge {
public:
    Judge(const Figures &figures, BlockVerdict &out) : m_figures(figures), m_out(out) {}

    QString value(double v) const { return germanQuantity(v, m_figures.decimals, m_figures.unit); }
    QString meanValue(double v) const { return germanQuantity(v, m_figures.decimals + 1, m_figures.unit); }
    QString limit(double v) const { return germanQuantityShortest(v, m_figures.unit); }

    void fail(const QString &reason) { m_out.reasons << reason; }

    // Every value below `low` fails, named by the lowest.
    void noneBelow(double low, const QString &what) { noneBeyond(low, true, what); }
    // Every value above `high` fails, named by the highest.
    void noneAbove(double high, const QString &what) { noneBeyond(high, false, what); }

    const Figures &figures() const { return m_figures; }
    BlockVerdict &out() { return m_out; }

private:
    void noneBeyond(double limit, bool low, const QString &what)
    {
        qsizetype count = 0;
        double farthest = 0;
        for (double v : m_figures.values)
            if (low ? below(v, limit) : above(v, limit)) {
                farthest = count == 0 ? v : (low ? std::min(farthest, v) : std::max(farthest, v));
                ++count;
            }
        if (count > 0)
            fail(low ? QStringLiteral("%1 unter %2, kleinster %3.").arg(readingsCount(count), what, value(farthest))
                     : QStringLiteral("%1 über %2, größter %3.").arg(readingsCount(count), what, value(farthest)));
    }

    const Figures &m_figures;
    BlockVerdict &m_out;
};

void judgePlain(Judge &judge, const RuleLimits &limits)
{
    if (limits.minimum)
        judge.noneBelow(*limits.minimum, QStringLiteral("dem Minimum %1").arg(judge.limit(*limits.minimum)));
    if (limits.maximum)
        judge.noneAbove(*limits.maximum, QStringLiteral("dem Maximum %1").arg(judge.limit(*limits.maximum)));
}

void judgeIso19840(Judge &judge, const RuleLimits &limits)
{
    const Figures &figures = judge.figures();
    const double ndft = *limits.nominal;
    const double low = ndft * 0.8;
    if (below(*figures.mean, ndft))
        judge.fail(QStringLiteral("Mittelwert %1 unter der NDFT %2.").arg(judge.meanValue(*figures.mean), judge.limit(ndft)));
    judge.noneBelow(low, QStringLiteral("80 % der NDFT (%1)").arg(judge.limit(low)));
    qsizetype between = 0;
    for (double v : figures.values)
        if (!below(v, low) && below(v, ndft))
            ++between;
    if (between * 5 >= figures.n) // fewer than 20 % allowed
        judge.fail(QStringLiteral("%1 von %2 Messwerten (%3) von 80 % der NDFT (%4) bis unter der NDFT %5; "
                                  "erlaubt sind weniger als 20 %.")
                       .arg(between)
                       .arg(figures.n)
                       .arg(percent(between, figures.n), judge.limit(low), judge.limit(ndft)));
    if (limits.maximum)
        judge.noneAbove(*limits.maximum, QStringLiteral("dem Maximum %1").arg(judge.limit(*limits.maximum)));
}

void judgeImoPspc(Judge &judge, const RuleLimits &limits)
{
    const Figures &figures = judge.figures();
    const double ndft = *limits.nominal;
    qsizetype reaching = 0;
    for (double v : figures.values)
        if (!below(v, ndft))
            ++reaching;
    if (reaching * 10 < figures.n * 9)
        judge.fail(QStringLiteral("Nur %1 von %2 Messwerten (%3) erreichen die NDFT %4; verlangt sind mindestens 90 %.")
                       .arg(reaching)
                       .arg(figures.n)
                       .arg(percent(reaching, figures.n), judge.limit(ndft)));
    judge.noneBelow(ndft * 0.9, QStringLiteral("90 % der NDFT (%1)").arg(judge.limit(ndft * 0.9)));
}

void judgeSspcPa2(Judge &judge, const RuleLimits &limits)
{
    const Figures &figures = judge.figures();
    BlockVerdict &out = judge.out();
    const double minimum = *limits.minimum;
    const double maximum = *limits.maximum;
    const double spotLow = minimum * 0.8;
    const double spotHigh = maximum * 1.2;
    const int size = limits.spotSize;
    const qsizetype whole = figures.n / size;
    const qsizetype leftOver = figures.n - whole * size;

    if (whole == 0) {
        judge.fail(QStringLiteral("Kein vollständiger Spot: %1, ein Spot umfasst %2.")
                       .arg(readingsCount(figures.n))
                       .arg(size));
        return;
    }
    double sumOfSpots = 0;
    int named = 0;
    qsizetype unnamed = 0;
    for (qsizetype k = 0; k < whole; ++k) {
        Spot spot;
        spot.firstValue = k * size;
        spot.count = size;
        double sum = 0;
        for (qsizetype i = spot.firstValue; i < spot.firstValue + size; ++i)
            sum += figures.values.at(i);
        spot.mean = sum / size;
        spot.belowLimit = below(spot.mean, spotLow);
        spot.aboveLimit = above(spot.mean, spotHigh);
        sumOfSpots += spot.mean;
        out.spots.append(spot);
        if (!spot.belowLimit && !spot.aboveLimit)
            continue;
        if (named == kNamedSpots) {
            ++unnamed;
            continue;
        }
        ++named;
        const QString readingsOfSpot = size == 1 ? QStringLiteral("Messwert %1").arg(spot.firstValue + 1)
                                                 : QStringLiteral("Messwerte %1–%2")
                                                       .arg(spot.firstValue + 1)
                                                       .arg(spot.firstValue + size);
        const QString where = QStringLiteral("Spot %1 (%2): Mittel %3")
                                  .arg(k + 1)
                                  .arg(readingsOfSpot, judge.meanValue(spot.mean));
        judge.fail(spot.belowLimit
                       ? QStringLiteral("%1 unter 80 % des Minimums (%2).").arg(where, judge.limit(spotLow))
                       : QStringLiteral("%1 über 120 % des Maximums (%2).").arg(where, judge.limit(spotHigh)));
    }
    if (unnamed > 0)
        judge.fail(unnamed == 1 ? QStringLiteral("1 weiterer Spot außerhalb der Grenzen.")
                                : QStringLiteral("%1 weitere Spots außerhalb der Grenzen.").arg(unnamed));
    const double spotMean = sumOfSpots / double(whole);
    out.spotMean = spotMean;
    if (below(spotMean, minimum))
        judge.fail(QStringLiteral("Mittel der Spots %1 unter dem Minimum %2.").arg(judge.meanValue(spotMean), judge.limit(minimum)));
    if (above(spotMean, maximum))
        judge.fail(QStringLiteral("Mittel der Spots %1 über dem Maximum %2.").arg(judge.meanValue(spotMean), judge.limit(maximum)));
    if (leftOver > 0)
        out.notes << QStringLiteral("%1 nach dem letzten vollständigen Spot nicht bewertet.").arg(readingsCount(leftOver));
}

} // namespace

QString ruleName(RuleKind rule)
{
    switch (rule) {
    case RuleKind::Plain: return QStringLiteral("plain");
    case RuleKind::Iso19840: return QStringLiteral("iso19840");
    case RuleKind::ImoPspc: return QStringLiteral("imo-pspc");
    case RuleKind::SspcPa2: return QStringLiteral("sspc-pa2");
    }
    return {};
}

QList<RuleKind> allRules()
{
    return {RuleKind::Plain, RuleKind::Iso19840, RuleKind::ImoPspc, RuleKind::SspcPa2};
}

std::optional<RuleKind> ruleFromName(QStringView name)
{
    for (RuleKind rule : allRules())
        if (name == ruleName(rule))
            return rule;
    return std::nullopt;
}

QString ruleCaption(RuleKind rule)
{
    switch (rule) {
    case RuleKind::Plain: return QStringLiteral("Grenzwerte");
    case RuleKind::Iso19840: return QStringLiteral("ISO 19840");
    case RuleKind::ImoPspc: return QStringLiteral("IMO PSPC");
    case RuleKind::SspcPa2: return QStringLiteral("SSPC-PA 2");
    }
    return {};
}

bool ruleUses(RuleKind rule, LimitField field)
{
    switch (rule) {
    case RuleKind::Plain: return field == LimitField::Minimum || field == LimitField::Maximum;
    case RuleKind::Iso19840: return field == LimitField::Nominal || field == LimitField::Maximum;
    case RuleKind::ImoPspc: return field == LimitField::Nominal;
    case RuleKind::SspcPa2: return field != LimitField::Nominal;
    }
    return false;
}

std::optional<LimitsProblem> checkLimits(const RuleLimits &limits)
{
    if (!limits.rule)
        return std::nullopt;
    const RuleKind rule = *limits.rule;
    const QString caption = ruleCaption(rule);
    const auto problem = [](LimitField field, const QString &text) { return LimitsProblem{field, text}; };
    switch (rule) {
    case RuleKind::Plain:
        if (!limits.minimum && !limits.maximum)
            return problem(LimitField::Minimum, QStringLiteral("Grenzwerte verlangen ein Minimum oder ein Maximum."));
        break;
    case RuleKind::Iso19840:
    case RuleKind::ImoPspc:
        if (!limits.nominal)
            return problem(LimitField::Nominal, QStringLiteral("%1 verlangt die Sollschichtdicke (NDFT).").arg(caption));
        if (!(*limits.nominal > 0))
            return problem(LimitField::Nominal, QStringLiteral("Die Sollschichtdicke (NDFT) muss größer als 0 sein."));
        break;
    case RuleKind::SspcPa2:
        if (!limits.minimum)
            return problem(LimitField::Minimum, QStringLiteral("%1 verlangt ein Minimum.").arg(caption));
        if (!limits.maximum)
            return problem(LimitField::Maximum, QStringLiteral("%1 verlangt ein Maximum.").arg(caption));
        if (limits.spotSize < 1)
            return problem(LimitField::SpotSize, QStringLiteral("Ein Spot umfasst mindestens 1 Messwert."));
        break;
    }
    if (ruleUses(rule, LimitField::Minimum) && ruleUses(rule, LimitField::Maximum) && limits.minimum && limits.maximum
        && *limits.minimum > *limits.maximum)
        return problem(LimitField::Minimum, QStringLiteral("Das Minimum %1 ist größer als das Maximum %2.")
                                                .arg(germanNumberShortest(*limits.minimum),
                                                     germanNumberShortest(*limits.maximum)));
    if (rule == RuleKind::Iso19840 && limits.maximum && *limits.maximum < *limits.nominal)
        return problem(LimitField::Maximum, QStringLiteral("Das Maximum %1 ist kleiner als die NDFT %2.")
                                                .arg(germanNumberShortest(*limits.maximum),
                                                     germanNumberShortest(*limits.nominal)));
    return std::nullopt;
}

QString germanLimits(const RuleLimits &limits, Unit unit)
{
    if (!limits.rule)
        return QStringLiteral("keine Regel");
    const RuleKind rule = *limits.rule;
    QStringList parts;
    if (ruleUses(rule, LimitField::Nominal) && limits.nominal)
        parts << QStringLiteral("NDFT %1").arg(germanQuantityShortest(*limits.nominal, unit));
    if (ruleUses(rule, LimitField::Minimum) && limits.minimum)
        parts << QStringLiteral("Minimum %1").arg(germanQuantityShortest(*limits.minimum, unit));
    if (ruleUses(rule, LimitField::Maximum) && limits.maximum)
        parts << QStringLiteral("Maximum %1").arg(germanQuantityShortest(*limits.maximum, unit));
    if (ruleUses(rule, LimitField::SpotSize))
        parts << QStringLiteral("%1 Messwerte je Spot").arg(limits.spotSize);
    return ruleCaption(rule) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QString verdictKey(Verdict verdict)
{
    switch (verdict) {
    case Verdict::None: return {};
    case Verdict::Pass: return QStringLiteral("pass");
    case Verdict::Fail: return QStringLiteral("fail");
    }
    return {};
}

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::None: return {};
    case Verdict::Pass: return QStringLiteral("bestanden");
    case Verdict::Fail: return QStringLiteral("nicht bestanden");
    }
    return {};
}

BlockVerdict judgeBlock(const Figures &figures, const RuleLimits &limits)
{
    BlockVerdict verdict;
    if (!limits.rule || checkLimits(limits) || figures.n == 0)
        return verdict;
    Judge judge(figures, verdict);
    switch (*limits.rule) {
    case RuleKind::Plain: judgePlain(judge, limits); break;
    case RuleKind::Iso19840: judgeIso19840(judge, limits); break;
    case RuleKind::ImoPspc: judgeImoPspc(judge, limits); break;
    case RuleKind::SspcPa2: judgeSspcPa2(judge, limits); break;
    }
    verdict.verdict = verdict.reasons.isEmpty() ? Verdict::Pass : Verdict::Fail;
    return verdict;
}

} // namespace kalvento::evaluation
