#include "evaluation/evaluation.h"

namespace kalvento::evaluation {

Evaluation evaluate(const LineStore &entries, const RuleLimits &limits)
{
    return evaluateBlocks(splitBlocks(entries), limits);
}

Evaluation evaluate(const QList<QByteArray> &entries, const RuleLimits &limits)
{
    return evaluateBlocks(splitBlocks(entries), limits);
}

Evaluation evaluateBlocks(QList<Block> blocks, const RuleLimits &limits)
{
    Evaluation result;
    result.limits = limits;
    result.blocks.reserve(blocks.size());
    for (Block &block : blocks) {
        BlockResult item;
        item.figures = computeFigures(block);
        item.verdict = judgeBlock(item.figures, limits);
        item.block = std::move(block);
        result.blocks.append(std::move(item));
    }
    if (!limits.rule)
        return result;
    if (const auto problem = checkLimits(limits)) {
        result.reasons << problem->text;
        return result;
    }
    bool judged = false;
    for (const BlockResult &item : std::as_const(result.blocks)) {
        if (item.verdict.verdict == Verdict::None)
            continue;
        judged = true;
        if (item.verdict.verdict == Verdict::Fail)
            result.reasons << QStringLiteral("Block %1 nicht bestanden.").arg(item.block.number);
    }
    if (!judged)
        result.reasons << QStringLiteral("Keine Messwerte zum Bewerten.");
    result.verdict = result.reasons.isEmpty() ? Verdict::Pass : Verdict::Fail;
    return result;
}

} // namespace kalvento::evaluation
