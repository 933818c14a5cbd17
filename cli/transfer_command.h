#pragma once
#include "cli/cli_arguments.h"

namespace kalvento::cli {

// `kalvento-cli transfer`: runs the transfer of the instrument through a console
// view, writes the received list as a ".mes" document and gives the exit status.
int runTransferCommand(const TransferOptions &options, const QString &programFolder);

} // namespace kalvento::cli
