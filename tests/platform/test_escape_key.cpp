// The Escape poll's system side: the rate limit in front of the display server,
// and the platforms that keep their key state to themselves.

#include "platform/escape_key.h"
#include "tests/support/x11_display.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QTest>

using namespace kalvento;
using namespace std::chrono_literals;

class TestEscapeKey : public QObject {
    Q_OBJECT

private slots:
    // Reads at the given times (ms) against a source whose answer flips at 60 ms:
    // the source is asked only when 50 ms have passed since it was last asked.
    void systemAskedAtMostTwentyTimesASecond_data()
    {
        QTest::addColumn<QList<int>>("readAt");
        QTest::addColumn<QList<int>>("askedAt");
        QTest::addColumn<QList<bool>>("answers");

        QTest::newRow("a fast loop") << QList<int>{0, 1, 2, 49, 50, 51, 99, 100}
                                     << QList<int>{0, 50, 100}
                                     << QList<bool>{false, false, false, false, false, false, false, true};
        QTest::newRow("a slow loop asks each time") << QList<int>{0, 70, 140} << QList<int>{0, 70, 140}
                                                    << QList<bool>{false, true, true};
        QTest::newRow("the last answer stands") << QList<int>{40, 89, 90, 139} << QList<int>{40, 90}
                                                << QList<bool>{false, false, true, true};
    }
    void systemAskedAtMostTwentyTimesASecond()
    {
        QFETCH(QList<int>, readAt);
        QFETCH(QList<int>, askedAt);
        QFETCH(QList<bool>, answers);

        const auto start = ThrottledKeyState::Clock::time_point{} + 1h;
        int now = 0;
        QList<int> asked;
        ThrottledKeyState state(
            [&]() -> std::optional<bool> {
                asked << now;
                return now >= 60;
            },
            50ms);
        QList<bool> got;
        for (int t : readAt) {
            now = t;
            got << state.read(start + std::chrono::milliseconds(t)).value();
        }
        QCOMPARE(asked, askedAt);
        QCOMPARE(got, answers);
    }

    // A transfer forgets a press made before it began: a "down" already given
    // counts no more, and forgetting brings no extra question to the server.
    void forgettingKeepsTheLimit()
    {
        const auto start = ThrottledKeyState::Clock::time_point{} + 1h;
        int asked = 0;
        std::optional<bool> source = true;
        ThrottledKeyState state([&] { ++asked; return source; }, 50ms);
        QCOMPARE(state.read(start), std::optional<bool>(true));
        state.forget();
        QCOMPARE(state.read(start + 10ms), std::optional<bool>(false));
        QCOMPARE(asked, 1);
        QCOMPARE(state.read(start + 50ms), std::optional<bool>(true)); // still held: down again
        QCOMPARE(asked, 2);

        // A platform that does not tell stays silent, forgotten or not.
        source.reset();
        QCOMPARE(state.read(start + 100ms), std::nullopt);
        state.forget();
        QCOMPARE(state.read(start + 110ms), std::nullopt);
    }

    // Offscreen (as on Wayland) the system tells nothing: the key filter alone answers.
    void offscreenGivesNoSystemState()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        QCOMPARE(systemEscapeDown(), std::nullopt);
        QCOMPARE(systemEscapeInterval(), std::nullopt); // waits sleep as long as they like
        EscapeKey::clear();
        QVERIFY(!EscapeKey::poll());
    }

    // On a real X server (the suite's Xvfb) the key is read from the
    // server: this program has no window at all, so the press goes to another
    // client's window or none, as when the user works in another program.
    void x11KeyStateWhicheverWindowHasTheFocus()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            QString why;
            const QString display = test::x11TestDisplay(&why);
            if (display.isEmpty())
                QSKIP(qPrintable(why));
            QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                     "xdotool is missing: scripts/install-deps");
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), display);
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(QTest::currentTestFunction())});
            QVERIFY(child.waitForFinished(30000));
            QVERIFY2(child.exitCode() == 0, child.readAll().constData());
            return;
        }

        QCOMPARE(systemEscapeInterval(), std::optional(50ms));
        auto xdotool = [](const char *action) {
            return QProcess::execute(QStringLiteral("xdotool"), {QLatin1String(action), QStringLiteral("Escape")}) == 0;
        };
        auto settled = [] { QThread::msleep(60); }; // past the interval: the next read asks the server
        EscapeKey::install();
        EscapeKey::clear();
        settled();
        QCOMPARE(systemEscapeDown(), std::optional(false));
        QVERIFY(!EscapeKey::poll());

        QVERIFY(xdotool("keydown"));
        auto release = qScopeGuard([&] { xdotool("keyup"); });
        settled();
        QCOMPARE(systemEscapeDown(), std::optional(true));
        QVERIFY(EscapeKey::poll());
        EscapeKey::clear(); // a transfer starting now does not count the press made before
        QVERIFY(!EscapeKey::poll());

        QVERIFY(xdotool("keyup"));
        release.dismiss();
        settled();
        QVERIFY(!EscapeKey::poll());
    }
};

QTEST_MAIN(TestEscapeKey)
#include "test_escape_key.moc"
