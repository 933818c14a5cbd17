#pragma once
#include "cli/cli_arguments.h"
#include "evaluation/evaluation.h"

#include <QByteArray>

namespace kalvento::cli {

// `kalvento-cli stats`: reads a ".mes" document (or standard input), writes the
// figures of every block and the verdict, as a German table or as JSON, and gives
// the exit status (0 passed or no rule, 5 failed, 1 a file error).
int runStatsCommand(const StatsOptions &options);

// The German table of an evaluation, as the command writes it.
QString statsTable(const evaluation::Evaluation &result);
// The JSON object of an evaluation, UTF-8.
QByteArray statsJson(const evaluation::Evaluation &result);

} // namespace kalvento::cli
