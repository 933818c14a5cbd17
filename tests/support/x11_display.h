#pragma once
// The X server of the X11 tests: KALVENTO_TEST_X11_DISPLAY=:N names one, otherwise
// the suite's own Xvfb (tests/support/x11-server, a ctest fixture) wrote its
// display into the file KALVENTO_TEST_X11_DISPLAY_FILE. Empty with the reason in
// why when there is none.

#include <QFile>
#include <QString>

namespace kalvento::test {

inline QString x11TestDisplay(QString *why)
{
    if (const QString named = qEnvironmentVariable("KALVENTO_TEST_X11_DISPLAY"); !named.isEmpty())
        return named;
    const QString file = qEnvironmentVariable("KALVENTO_TEST_X11_DISPLAY_FILE");
    if (file.isEmpty()) {
        *why = QStringLiteral("no X server: run through ctest (its Xvfb) or set KALVENTO_TEST_X11_DISPLAY=:N");
        return QString();
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("no X server: Xvfb could not be had (see the test x11_server_start)");
        return QString();
    }
    return QString::fromLatin1(f.readAll()).trimmed();
}

} // namespace kalvento::test
