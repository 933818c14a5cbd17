#include "cli/report_platform.h"

#include <QByteArray>
#include <QtGlobal>

namespace kalvento::cli {

// No X server is needed: the offscreen plugin has fontconfig's fonts.
void prepareReportPainting() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

} // namespace kalvento::cli
