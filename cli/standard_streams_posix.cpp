#include "cli/console_io.h"

#include <csignal>

namespace kalvento::cli {

void prepareStandardStreams()
{
    // a closed pipe or pty is reported as a write error, not by dying
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit a write fails with its reason instead of ending the
    // program in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace kalvento::cli
