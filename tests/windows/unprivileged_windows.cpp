// Windows has no root: a test that would run again as an ordinary user simply
// goes on as the user it runs as.
#include "tests/support/unprivileged.h"

namespace kalvento::test {

bool runningAsRoot() { return false; }

bool runCurrentTestUnprivileged(QString *output, const QProcessEnvironment &)
{
    if (output)
        *output = QStringLiteral("no other user to run as on Windows");
    return false;
}

} // namespace kalvento::test
