#include "cli/terminal_keys.h"

namespace kalvento::cli {

bool holdsEscapeKey(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b')
            continue;
        if (i + 1 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

} // namespace kalvento::cli
