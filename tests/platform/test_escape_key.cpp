// The Escape poll's system side: offscreen (as on Wayland) only the program's own
// key events count; on X11 every press on the display does, also a tap in another
// program's window, and waiting for one costs no wake-up.

#include "platform/escape_key.h"
#include "tests/support/idle_wake_ups.h"
#include "tests/support/x11_display.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace kalvento;

namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace

class TestEscapeKey : public QObject {
    Q_OBJECT

private slots:
    // Offscreen (as on Wayland) the system tells no other program's keys: the key
    // filter alone answers, and a press counts until it is polled.
    void offscreenHearsTheProgramsOwnWindows()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        EscapeKey::install();
        QVERIFY(!EscapeKey::hearsOtherWindows());
        EscapeKey::clear();
        QVERIFY(!EscapeKey::poll());

        QWidget window;
        window.show();
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::keyClick(&window, Qt::Key_A);
        QVERIFY(EscapeKey::poll());
        QVERIFY2(!EscapeKey::poll(), "the poll consumes the press");
        QTest::keyClick(&window, Qt::Key_Escape);
        EscapeKey::clear(); // a transfer starting now does not count the press made before
        QVERIFY(!EscapeKey::poll());
    }

    // On X11 (the suite's Xvfb) this program has no window at all; the keys go to
    // another program's window that has the focus, as when the user works there.
    void x11HearsATapInAnotherWindow()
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
            test::useX11Display(environment, display);
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(QTest::currentTestFunction())});
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitCode() == 0, child.readAll().constData());
            return;
        }

        EscapeKey::install();
        QVERIFY2(EscapeKey::hearsOtherWindows(), "no XInput2 on this X server");

        QProcess other;
        other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/other_program_window"));
        auto stopOther = qScopeGuard([&] {
            other.kill();
            other.waitForFinished();
        });
        QVERIFY2(other.waitForReadyRead(20000), qPrintable(other.errorString()));
        const QString window = QString::fromLatin1(other.readLine()).trimmed();
        // the window may not be mapped yet when its id is known
        bool focused = false;
        for (int i = 0; i < 50 && !focused; ++i)
            focused = xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
                      || (QTest::qWait(100), false);
        QVERIFY2(focused, "the other program's window did not take the focus");
        test::idleWakeUps(100);
        EscapeKey::clear();

        // Nothing pressed: the wait sleeps through, no reading of the key state wakes it.
        QVERIFY2(test::idleWakeUps(500) <= 3, "the program wakes while nothing happens");
        QVERIFY(!EscapeKey::poll());

        // Another key is no Escape.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("a")}));
        test::idleWakeUps(200);
        QVERIFY(!EscapeKey::poll());

        // A tap: press and release back to back, long over before the poll.
        // The wait sleeps until an event comes; only the display's report of the
        // press can end it before the safety timer.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QElapsedTimer clock;
        clock.start();
        bool safety = false;
        QTimer::singleShot(5000, [&] { safety = true; });
        bool heard = false;
        while (!heard && !safety) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            heard = EscapeKey::poll();
        }
        QVERIFY2(heard && clock.elapsed() < 2000, "the press did not wake the wait");
        QVERIFY2(!EscapeKey::poll(), "the poll consumes the press");

        // Several taps before one poll count once; clear forgets them.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape"), QStringLiteral("Escape")}));
        test::idleWakeUps(200);
        EscapeKey::clear();
        QVERIFY(!EscapeKey::poll());
    }
};

QTEST_MAIN(TestEscapeKey)
#include "test_escape_key.moc"
