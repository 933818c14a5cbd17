#pragma once
// `stats ... --report FILE` paints the report, and painting text takes the fonts
// of a GUI application: the window system plugin that gives them without a
// screen differs per platform (one file each).

namespace kalvento::cli {

// Chooses that plugin; called before the QGuiApplication is made.
void prepareReportPainting();

} // namespace kalvento::cli
