#pragma once
// The export's rows made from an evaluation of the list: a row per reading and per
// invalid reading of every block, in the list's order and numbered within the block;
// a row of figures per block with its verdict, reasons and remarks.

#include "core/line_store.h"
#include "evaluation/evaluation.h"
#include "reports/export_table.h"

namespace kalvento {

ExportTable exportTable(const LineStore &entries, const evaluation::Evaluation &result);

} // namespace kalvento
