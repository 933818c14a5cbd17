// The real end of the program: the window runs in a process of its own on a
// pseudo-terminal. The port hangs up first, at least 200 ms before the process
// is gone, and the process ends inside the window's ending with code 0. On X11
// (the suite's Xvfb) the copied list outlives the process: a clipboard manager
// takes it over before the end.
#include "window_fixture.h"

#include "tests/support/pty_pair.h"
#include "tests/support/x11_display.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <poll.h>

using namespace kalvento;
using namespace kalvento::test;

namespace {
QString childProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/shutdown_child"); }
QString clipboardManager() { return QCoreApplication::applicationDirPath() + QStringLiteral("/clipboard_manager"); }
} // namespace

class TestShutdownProcess : public QObject {
    Q_OBJECT

private slots:
    void portClosedBeforeTheProcessEnds_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QByteArray>("readyWhen"); // on the child's stdout, or from the port
        QTest::addColumn<QByteArrayList>("neverPrinted");
        QTest::addColumn<QByteArray>("handedOver"); // what the clipboard manager took, on X11

        QTest::newRow("Programm beenden") << "menu" << QByteArray("open") << QByteArrayList{"returned", "left"}
                                          << QByteArray();
        QTest::newRow("close box") << "close" << QByteArray("open") << QByteArrayList{"returned", "left"}
                                   << QByteArray();
        QTest::newRow("session end") << "quit" << QByteArray("open") << QByteArrayList{"left"} << QByteArray();
        QTest::newRow("SIGTERM") << "signal" << QByteArray("open") << QByteArrayList{"returned", "left"}
                                 << QByteArray();
        QTest::newRow("close box during a transfer") << "transfer" << QByteArray("T4")
                                                     << QByteArrayList{"returned", "left"} << QByteArray();
        QTest::newRow("close box after a copy, X11") << "copy" << QByteArray("open")
                                                     << QByteArrayList{"returned", "left"}
                                                     << QByteArray("A\r\nB\r\n\r\n");
    }
    void portClosedBeforeTheProcessEnds()
    {
        QFETCH(QString, way);
        QFETCH(QByteArray, readyWhen);
        QFETCH(QByteArrayList, neverPrinted);
        QFETCH(QByteArray, handedOver);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QProcess manager;
        if (!handedOver.isNull()) {
            QString why;
            const QString display = x11TestDisplay(&why);
            if (display.isEmpty())
                QSKIP(qPrintable(why));
            useX11Display(environment, display);
            manager.setProcessEnvironment(environment);
            manager.start(clipboardManager());
            QVERIFY2(manager.waitForReadyRead(10000), manager.readAllStandardError().constData());
            QCOMPARE(manager.readLine(), QByteArray("ready\n"));
        }
        auto stopManager = qScopeGuard([&] {
            manager.kill();
            manager.waitForFinished();
        });

        PtyPair pty;
        QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
        ProgramFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write("Port.txt", " 1\r\n"));
        QVERIFY(QDir().mkpath(folder.filePath("ports")));
        QVERIFY(QFile::link(pty.slavePath(), folder.filePath("ports/COM1")));
        pty.releaseSlave(); // from now on only the program holds the port

        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(childProgram(), {folder.path(), way});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));

        // ready: the port is open (and, during a transfer, the request came)
        if (readyWhen == "T4") {
            QCOMPARE(pty.readUntil("T4", 10000).right(2), QByteArray("T4"));
        } else {
            QByteArray said;
            while (!said.contains(readyWhen) && child.waitForReadyRead(10000))
                said += child.readAllStandardOutput();
            QVERIFY2(said.contains(readyWhen), child.readAllStandardError().constData());
        }
        pollfd master{pty.masterFd(), POLLIN, 0};
        QCOMPARE(::poll(&master, 1, 0) >= 0 && (master.revents & POLLHUP), 0);

        if (way == QLatin1String("signal")) {
            child.terminate();
        } else {
            child.write("go\n");
            QVERIFY(child.waitForBytesWritten());
        }

        // watch the port hang up, then the process end
        qint64 hungUpAt = -1;
        QByteArray sentAfter;
        const qint64 deadline = nowNs() + 10'000'000'000;
        while (child.state() != QProcess::NotRunning && nowNs() < deadline) {
            master.revents = 0;
            if (hungUpAt < 0 && ::poll(&master, 1, 2) > 0) {
                if (master.revents & POLLIN)
                    sentAfter += pty.readAvailable();
                if (master.revents & POLLHUP)
                    hungUpAt = nowNs();
            }
            child.waitForFinished(hungUpAt < 0 ? 0 : 5);
        }
        const qint64 endedAt = nowNs();

        QCOMPARE(child.state(), QProcess::NotRunning);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(hungUpAt > 0, "the port was not closed before the end");
        QVERIFY2(endedAt - hungUpAt >= 150'000'000,
                 qPrintable(QStringLiteral("%1 ms between the port's close and the end").arg((endedAt - hungUpAt) / 1e6)));
        const QByteArray out = child.readAllStandardOutput();
        for (const QByteArray &text : neverPrinted)
            QVERIFY2(!out.contains(text), out.constData());
        QVERIFY2(!sentAfter.contains("$kesa1"), "the transfer went on after the close");
        if (!handedOver.isNull()) {
            QVERIFY(manager.waitForReadyRead(1000) || manager.canReadLine());
            QCOMPARE(manager.readLine().trimmed(), "saved " + handedOver.toHex());
        }
    }
};

QTEST_GUILESS_MAIN(TestShutdownProcess)
#include "test_shutdown_process.moc"
