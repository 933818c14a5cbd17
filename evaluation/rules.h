#pragma once
// The inspection rules a block is judged by, their limits, and the verdict with
// its reasons. Limits are numbers in the unit of the block's readings.
//
//   plain      minimum and/or maximum; every reading within, both ends included
//   iso19840   NDFT, optional maximum: mean at least NDFT, every reading at least
//              80 % of NDFT, fewer than 20 % of the readings from 80 % of NDFT up
//              to below NDFT, none above the maximum
//   imo-pspc   NDFT: at least 90 % of the readings at least NDFT, none below 90 %
//   sspc-pa2   minimum, maximum, readings per spot (3): every spot (the mean of
//              that many consecutive readings) from 80 % of the minimum to 120 %
//              of the maximum, the mean of the spots within minimum and maximum;
//              readings after the last whole spot are reported, not judged

#include "evaluation/figures.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace kalvento::evaluation {

enum class RuleKind { Plain, Iso19840, ImoPspc, SspcPa2 };

// "plain", "iso19840", "imo-pspc", "sspc-pa2"
QString ruleName(RuleKind rule);
// The rule of such a name (exactly as above); empty for any other text.
std::optional<RuleKind> ruleFromName(QStringView name);
QList<RuleKind> allRules();
// As the German texts name it: "Grenzwerte", "ISO 19840", "IMO PSPC", "SSPC-PA 2".
QString ruleCaption(RuleKind rule);

constexpr int kDefaultSpotSize = 3;

struct RuleLimits {
    std::optional<RuleKind> rule; // none: figures only, no verdict
    std::optional<double> nominal; // NDFT (iso19840, imo-pspc)
    std::optional<double> minimum; // plain, sspc-pa2
    std::optional<double> maximum; // plain, iso19840 (optional), sspc-pa2
    int spotSize = kDefaultSpotSize; // sspc-pa2

    friend bool operator==(const RuleLimits &, const RuleLimits &) = default;
};

enum class LimitField { Nominal, Minimum, Maximum, SpotSize };

// Whether a rule takes this limit at all (plain takes no NDFT, ...).
bool ruleUses(RuleKind rule, LimitField field);

struct LimitsProblem {
    LimitField field;
    QString text; // German: "ISO 19840 verlangt die Sollschichtdicke (NDFT)."
};

// Why the limits cannot be judged by: a limit the rule needs is missing, an NDFT of
// 0 or less, a minimum above the maximum, a spot of fewer than 1 reading. Limits
// the rule does not take are not looked at. Empty when they are sound (and
// without a rule).
std::optional<LimitsProblem> checkLimits(const RuleLimits &limits);

// "ISO 19840: NDFT 40 µm, Maximum 120 µm"; "keine Regel" without one.
QString germanLimits(const RuleLimits &limits, Unit unit);

enum class Verdict { None, Pass, Fail };

// "pass", "fail"; "" for none.
QString verdictKey(Verdict verdict);
// "bestanden", "nicht bestanden"; "" for none.
QString verdictText(Verdict verdict);

// A spot of sspc-pa2: `count` consecutive values from values[firstValue].
struct Spot {
    qsizetype firstValue = 0;
    int count = 0;
    double mean = 0;
    bool belowLimit = false; // under 80 % of the minimum
    bool aboveLimit = false; // over 120 % of the maximum
};

struct BlockVerdict {
    // None without a rule, with unsound limits, or for a block without readings.
    Verdict verdict = Verdict::None;
    QStringList reasons; // German, one per failed condition, with the numbers; empty when passed
    QStringList notes;   // German remarks that decide nothing (readings left after the last spot)
    QList<Spot> spots;   // sspc-pa2
    std::optional<double> spotMean; // sspc-pa2: the mean of the spots
};

// Judges the block's values (figures.values) by the rule.
BlockVerdict judgeBlock(const Figures &figures, const RuleLimits &limits);

} // namespace kalvento::evaluation
