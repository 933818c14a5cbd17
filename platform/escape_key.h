#pragma once
// "Was Escape pressed?": an application-wide key filter stands in for the
// system's key state.

namespace kalvento {

class EscapeKey {
public:
    // Installs the filter on the application (once).
    static void install();
    // True when Escape was pressed since the last poll; the press is consumed.
    static bool poll();
};

} // namespace kalvento
