#pragma once
// The command line of kalvento-sim.

#include "sim/readings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kalvento::sim {

struct SimOptions {
    QString instrument;              // an instrument id; empty with --auto
    bool autoMode = false;           // answer whichever transfer the program starts
    QString fromFile;                // lines to send instead of generated readings
    int lines = 10;                  // readings (per block for block printouts)
    int blocks = 3;                  // blocks of a block printout
    int chunk = 0;                   // bytes per write; 0: one line per write
    bool pace = false;               // send no faster than the line speed the program set
    bool endLine = false;            // a last line "End"
    bool eofChar = false;            // a last character 26
    int junkEvery = 0;               // a junk chunk after every n-th line; 0: none
    int noise = 0;                   // bytes of line noise before the start mark or first line
    bool markLineEnd = false;        // the start mark followed by the line end in one write
    int unplugAfter = -1;            // hang up after this many lines; -1: never
    int answerAfter = 1;             // the cable LUXA-SCAN answers the n-th request
    int pauseMs = 1000;              // before the instrument starts sending
    std::optional<QByteArray> lineEnd; // overrides the instrument's line end
    QString link;                    // DIR/COMn: a symlink to the slave device
    QString transcript;              // every byte the program sent
    int sessions = 0;                // end after this many transfers; 0: never
    PrintoutStyle style;             // decimal commas, invalid readings, tags, statistics, mils
};

struct ParsedOptions {
    std::optional<SimOptions> options; // empty on an error or --help
    QString message;                   // the error, or the help text
    bool help = false;
};

ParsedOptions parseOptions(const QStringList &arguments);

} // namespace kalvento::sim
