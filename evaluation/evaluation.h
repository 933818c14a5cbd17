#pragma once
// The evaluation of a whole list: its blocks, each block's figures and verdict,
// and the verdict of the list. The entry point of the tool, the window and the
// report; it only reads the entries.
//
//   const Evaluation result = evaluate(store, limits);
//   for (const BlockResult &b : result.blocks)
//       ... b.block.number, b.figures.mean, b.verdict.reasons ...
//   result.verdict  // Fail when any block fails

#include "evaluation/blocks.h"
#include "evaluation/figures.h"
#include "evaluation/rules.h"

namespace kalvento::evaluation {

struct BlockResult {
    Block block;
    Figures figures;
    BlockVerdict verdict;
};

struct Evaluation {
    RuleLimits limits;
    QList<BlockResult> blocks;
    // None without a rule or with unsound limits; Fail when any block fails or no
    // block holds a reading; otherwise Pass.
    Verdict verdict = Verdict::None;
    // German: the failed blocks ("Block 2 nicht bestanden."), or why there is no
    // verdict or nothing to judge.
    QStringList reasons;
};

Evaluation evaluate(const LineStore &entries, const RuleLimits &limits = {});
Evaluation evaluate(const QList<QByteArray> &entries, const RuleLimits &limits = {});
// The same over blocks gathered already (a new limit on the same list).
Evaluation evaluateBlocks(QList<Block> blocks, const RuleLimits &limits);

} // namespace kalvento::evaluation
