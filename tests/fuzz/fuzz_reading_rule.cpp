// The reading rule and the evaluation over it: the input is one entry, and cut at
// LF a list of entries.

#include "core/block_separator.h"
#include "core/line_store.h"
#include "evaluation/evaluation.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cmath>

using namespace kalvento;
using namespace kalvento::evaluation;
using namespace kalvento::fuzz;

namespace {

bool sameReading(const EntryReading &a, const EntryReading &b)
{
    return a.kind == b.kind && (a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)))
           && a.unit == b.unit && a.decimals == b.decimals && a.statistic == b.statistic
           && a.numberBegin == b.numberBegin && a.numberLength == b.numberLength && a.tagBegin == b.tagBegin
           && a.tagLength == b.tagLength;
}

// The value of a reading is made of the entry's own digits: its number's text lies
// in the entry, is a sign, digits and at most one decimal point or comma, and reads
// as exactly that value.
void checkNumber(QByteArrayView entry, const EntryReading &read)
{
    FUZZ_CHECK(read.numberBegin >= 0 && read.numberLength > 0);
    FUZZ_CHECK(read.numberBegin + read.numberLength <= entry.size());
    QByteArray text = read.numberIn(entry).toByteArray();
    qsizetype separators = 0, digits = 0, after = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c >= '0' && c <= '9') {
            ++digits;
            after += separators;
        } else if (c == '.' || c == ',') {
            ++separators;
        } else {
            FUZZ_CHECK(i == 0 && (c == '+' || c == '-'));
        }
    }
    FUZZ_CHECK(digits > 0 && separators <= 1);
    FUZZ_CHECK(read.decimals == int(qMin<qsizetype>(after, 1000)));
    text.replace(',', '.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    FUZZ_CHECK(ok && value == read.value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);

    const EntryReading read = readEntry(bytes);
    FUZZ_CHECK(sameReading(read, readEntry(bytes))); // read twice, the same
    FUZZ_CHECK((read.kind == EntryKind::Separator) == holdsBlockSeparator(bytes));
    if (read.kind == EntryKind::Reading || read.kind == EntryKind::GaugeFigure)
        checkNumber(bytes, read);
    else
        FUZZ_CHECK(read.numberBegin == -1);
    if (read.tagBegin >= 0) {
        FUZZ_CHECK(read.kind == EntryKind::Reading || read.kind == EntryKind::InvalidReading);
        FUZZ_CHECK(read.tagBegin + read.tagLength <= bytes.size() && read.tagLength > 0);
    }

    // the whole evaluation over the lines: every figure is made of the readings
    const QList<QByteArray> entries = partsOf(bytes, '\n');
    RuleLimits limits;
    limits.rule = allRules().at(size % 4);
    limits.nominal = 40;
    limits.minimum = 30;
    limits.maximum = 60;
    limits.spotSize = 1 + int(size % 5);
    const Evaluation result = evaluate(LineStore(entries), limits);
    FUZZ_CHECK(!result.blocks.isEmpty());
    bool anyFails = false;
    for (const BlockResult &block : result.blocks) {
        const Figures &f = block.figures;
        FUZZ_CHECK(f.n == f.values.size() && f.n == f.valueEntries.size());
        FUZZ_CHECK(f.n + f.otherUnitReadings == block.block.readings.size());
        for (qsizetype i = 0; i < f.n; ++i) {
            const EntryReading again = readEntry(entries.at(f.valueEntries.at(i)));
            FUZZ_CHECK(again.kind == EntryKind::Reading && again.value == f.values.at(i) && again.unit == f.unit);
        }
        if (f.n > 0 && std::isfinite(*f.mean)) {
            const double slack = 1e-9 * std::max(std::abs(*f.min), std::abs(*f.max));
            FUZZ_CHECK(*f.min <= *f.mean + slack && *f.mean <= *f.max + slack);
        }
        FUZZ_CHECK(f.s.has_value() == (f.n > 1));
        FUZZ_CHECK((block.verdict.verdict == Verdict::None) == (f.n == 0));
        FUZZ_CHECK((block.verdict.verdict == Verdict::Fail) == !block.verdict.reasons.isEmpty());
        anyFails = anyFails || block.verdict.verdict == Verdict::Fail;
        // a reason names numbers, not whole entries: it stays short
        for (const QString &reason : block.verdict.reasons)
            FUZZ_CHECK(reason.size() < 2000);
    }
    FUZZ_CHECK(result.verdict != Verdict::Pass || !anyFails);
    FUZZ_CHECK(result.verdict != Verdict::None);
    return 0;
}
