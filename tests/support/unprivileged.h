#pragma once
// Tests of what a user without root rights meets (a folder where no file may be
// created, a lock file of another user). Root may do anything, so there the
// test function runs again, in a copy of the test program, as the user nobody
// (setpriv) with a home folder of its own; its verdict is the test's. Without
// root rights the function simply goes on.
//
//   void saveInPlace() {
//       KALVENTO_AS_UNPRIVILEGED_USER();
//       ... the test as an ordinary user ...
//   }

#include <QProcessEnvironment>
#include <QString>
#include <QTest>

namespace kalvento::test {

constexpr unsigned UnprivilegedUid = 65534; // nobody

bool runningAsRoot();

// Runs the current test function (and data row) again as nobody; false with
// its output when it failed. Variables in extra are added to its environment.
bool runCurrentTestUnprivileged(QString *output, const QProcessEnvironment &extra = {});

} // namespace kalvento::test

#define KALVENTO_AS_UNPRIVILEGED_USER_WITH(extra)                                                      \
    do {                                                                                               \
        if (kalvento::test::runningAsRoot()) {                                                         \
            QString childOutput;                                                                       \
            QVERIFY2(kalvento::test::runCurrentTestUnprivileged(&childOutput, extra),                  \
                     qPrintable(childOutput));                                                         \
            return;                                                                                    \
        }                                                                                              \
    } while (false)

#define KALVENTO_AS_UNPRIVILEGED_USER() KALVENTO_AS_UNPRIVILEGED_USER_WITH(QProcessEnvironment())
