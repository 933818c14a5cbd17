#pragma once
// The X server of the X11 tests: KALVENTO_TEST_X11_DISPLAY=:N names one, otherwise
// the suite's own Xvfb (tests/support/x11-server, a ctest fixture) wrote its
// display into the file KALVENTO_TEST_X11_DISPLAY_FILE. Empty with the reason in
// why when there is none.

#include <QFile>
#include <QProcessEnvironment>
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

// The environment of a Qt program on that display. Qt's X11 plugin has
// libxkbcommon-x11 strndup() a name that is not NUL-terminated within its
// buffer, which is sound, but the sanitizer build's strict string checks
// (ASAN_OPTIONS strict_string_checks=1) take it for an overflow: that one
// check is off in these programs, every other stays on.
inline void useX11Display(QProcessEnvironment &environment, const QString &display)
{
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
}

} // namespace kalvento::test
