#include "cli/report_platform.h"

namespace kalvento::cli {

// Windows' own plugin opens no window unless asked and has the system's fonts
// (the offscreen one finds none on Windows and would paint a report without text).
void prepareReportPainting() {}

} // namespace kalvento::cli
