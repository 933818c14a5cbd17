#pragma once
// The command line of kalvento-cli:
//   kalvento-cli transfer INSTRUMENT [--port N | --device PATH] [-o FILE] [--blocks BASE]
//   kalvento-cli ports [--assign N DEVICE]
//   kalvento-cli stats FILE|- [--rule NAME] [--nominal X] [--min X] [--max X] [--spot N] [--json]
//                      [--xlsx FILE] [--csv FILE [--csv-format de|en]]
//   --help for each

#include "evaluation/rules.h"
#include "reports/inspection_report.h"
#include "instruments/transfer.h"
#include "reports/csv_export.h"

#include <QString>
#include <QStringList>

namespace kalvento::cli {

namespace exit_code {
constexpr int Ok = 0;               // transfer ended normally with lines
constexpr int Failed = 1;           // a serial or file error
constexpr int Usage = 2;            // bad command line
constexpr int StartMarkTimeout = 3; // a block printout whose start mark never came
constexpr int NothingReceived = 4;  // stopped before any line arrived: no document
constexpr int RuleFailed = 5;       // stats: a block failed its rule
} // namespace exit_code

enum class Command { General, Transfer, Ports, Stats };

struct TransferOptions {
    Instrument instrument = Instrument::TemboFN;
    QString port;       // --port N as given; empty when not given
    QString device;     // --device PATH; empty when not given
    QString outputPath; // -o FILE, absolute; empty: standard output
    QString blockBase;  // --blocks BASE, absolute; empty: no block files
};

struct AssignOptions {
    int comNumber = 0; // 1 to 16; 0: no --assign, only the listing
    QString device;    // as given
};

struct StatsOptions {
    QString input;                   // "-": standard input; otherwise the absolute path
    evaluation::RuleLimits limits;   // the rule and its limits, checked
    bool json = false;               // --json: one JSON object instead of the table
    QString xlsxPath;                // --xlsx FILE, absolute; empty: no workbook
    QString csvPath;                 // --csv FILE, absolute; empty: no CSV
    CsvFormat csvFormat = CsvFormat::German; // --csv-format de|en
    QString reportPath;              // --report FILE, absolute; empty: no report
    ReportHead reportHead;           // --field NAME=TEXT, the last one of a name wins
};

struct ParsedArguments {
    Command command = Command::General;
    bool help = false;  // --help: the usage of `command` on standard output
    QString error;      // not empty: bad usage, this message and the usage of `command`
    TransferOptions transfer;
    AssignOptions assign;
    StatsOptions stats;
};

// arguments without the program name. Relative paths are made absolute against
// the current folder at the time of the call.
ParsedArguments parseArguments(const QStringList &arguments);

// The help texts, German like the program.
QString usageText(Command command);

} // namespace kalvento::cli
