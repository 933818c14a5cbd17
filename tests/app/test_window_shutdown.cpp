// The ways out of the program, in the process itself with the last step (ending
// the process) recorded: the port is closed first, 200 ms pass, then the end.
// Closing the window during a transfer ends it at once.
#include "window_fixture.h"

#include "instruments/transfer.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

using namespace kalvento;
using namespace kalvento::test;

namespace {
enum class Way { MenuItem, ShortcutKey, CloseBox, SessionEnd };

void leave(MainWindow &window, Way way)
{
    switch (way) {
    case Way::MenuItem:
        item(window, "mnuEnd")->trigger();
        break;
    case Way::ShortcutKey:
        QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
        break;
    case Way::CloseBox:
        window.close();
        break;
    case Way::SessionEnd:
        // what the application says when the session ends and its event loop stops
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        break;
    }
}

const QByteArray kKesa1Hex = QByteArray("$kesa1\n\r").toHex(' ');
} // namespace

Q_DECLARE_METATYPE(Way)

class TestWindowShutdown : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowUnderTest> t;

private slots:
    void init()
    {
        t = std::make_unique<WindowUnderTest>();
        QVERIFY(t->startActive());
    }
    void cleanup() { t.reset(); }

    void everyWayTakesTheSameOrder_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("portOpen");

        QTest::newRow("Programm beenden, port open") << Way::MenuItem << true;
        QTest::newRow("Programm beenden, port closed") << Way::MenuItem << false;
        QTest::newRow("Ctrl+E, port open") << Way::ShortcutKey << true;
        QTest::newRow("close box, port open") << Way::CloseBox << true;
        QTest::newRow("close box, port closed") << Way::CloseBox << false;
        QTest::newRow("session end, port open") << Way::SessionEnd << true;
    }
    void everyWayTakesTheSameOrder()
    {
        QFETCH(Way, way);
        QFETCH(bool, portOpen);
        if (portOpen) {
            t->window->MSComm1().setCommPort(3);
            t->window->MSComm1().setPortOpen(true);
            t->log.clear();
        }

        const qint64 start = nowNs();
        leave(*t->window, way);

        if (portOpen)
            QCOMPARE(t->log, (QStringList{"PortOpen false", "process end"}));
        else
            QCOMPARE(t->log, QStringList{"process end"});
        QCOMPARE(t->recorders.processEnds, 1);
        // the wait of 200 ms lies between the port's close and the end
        const qint64 waitedFrom = portOpen ? t->comm().closedAtNs : start;
        QVERIFY2(t->recorders.processEndNs - waitedFrom >= 200'000'000,
                 qPrintable(QString::number((t->recorders.processEndNs - waitedFrom) / 1e6) + " ms"));
        QVERIFY(t->window->isEnding());
        QVERIFY(!t->window->isVisible());
        QVERIFY(t->recorders.messages.isEmpty());
    }

    void endingHappensOnce()
    {
        t->window->close();
        t->window->close();
        leave(*t->window, Way::SessionEnd);
        item(*t->window, "mnuEnd")->trigger();
        QCOMPARE(t->recorders.processEnds, 1);
    }

    void afterTheEndNothingRuns()
    {
        t->window->close();
        QCOMPARE(t->recorders.processEnds, 1);
        t->log.clear();
        for (const char *name : {"mnuInfo", "mnuHelp1", "mnuOpen", "mnuTemboFN", "mnuInterface1"})
            item(*t->window, name)->trigger();
        QVERIFY(t->recorders.messages.isEmpty());
        QVERIFY(t->recorders.opened.isEmpty());
        QVERIFY(t->recorders.dialogs.isEmpty());
        QVERIFY(t->log.isEmpty());
    }

    // What a transfer calls meets the end and lets it through.
    void waitsOfATransferThrowOnTheEnd_data()
    {
        QTest::addColumn<int>("call");
        QTest::newRow("serviceEvents") << 0;
        QTest::newRow("escapePressed") << 1;
        QTest::newRow("waitForActivity") << 2;
    }
    void waitsOfATransferThrowOnTheEnd()
    {
        QFETCH(int, call);
        MainWindow *w = t->window.get();
        QTimer::singleShot(0, w, [w] { w->close(); });
        switch (call) {
        case 0:
            QVERIFY_THROWS_EXCEPTION(ProgramEnding, w->serviceEvents());
            break;
        case 1:
            QVERIFY_THROWS_EXCEPTION(ProgramEnding, w->escapePressed());
            break;
        case 2:
            QVERIFY_THROWS_EXCEPTION(ProgramEnding, w->waitForActivity(1000));
            break;
        }
        QCOMPARE(t->recorders.processEnds, 1);
    }

    // The close box during any transfer: the port is closed, the process ends, and
    // nothing of the transfer runs after that (no closing command, no unlock).
    void closeDuringTransferEndsIt_data()
    {
        QTest::addColumn<QString>("itemName");
        for (const char *name : {"mnuOS", "mnuMaster", "mnuLuxaScan", "mnuLuxaScan_Radio", "mnuTemboFN",
                                 "mnuTemboST", "mnuKVR_ST2", "mnuFX120", "mnuFXU", "mnuFX2400"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void closeDuringTransferEndsIt()
    {
        QFETCH(QString, itemName);
        MainWindow *w = t->window.get();
        bool lockedAtClose = false;
        QTimer::singleShot(150, w, [w, &lockedAtClose] {
            lockedAtClose = !menu(*w, "mnuDatei")->menuAction()->isEnabled();
            w->close();
        });

        item(*t->window, itemName.toLatin1())->trigger(); // returns once the transfer is left

        QVERIFY2(lockedAtClose, "the close came while the transfer ran");
        QVERIFY(t->log.contains("PortOpen true"));
        QCOMPARE(t->recorders.processEnds, 1);
        QVERIFY2(t->log.size() >= 2, qPrintable(t->log.join('\n')));
        QCOMPARE(t->log.mid(t->log.size() - 2), (QStringList{"PortOpen false", "process end"}));
        QCOMPARE(t->log.count("PortOpen false"), 1);
        for (const QString &entry : t->log)
            QVERIFY2(!entry.endsWith(QString::fromLatin1(kKesa1Hex)), "the closing command was sent");
        QVERIFY2(t->recorders.messages.isEmpty(), "the end is no error");
        QVERIFY(!menu(*t->window, "mnuDatei")->menuAction()->isEnabled()); // never unlocked again
    }
};

QTEST_MAIN(TestWindowShutdown)
#include "test_window_shutdown.moc"
