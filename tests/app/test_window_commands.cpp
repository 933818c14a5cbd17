// The commands of the main window and what the transfers use of it: the menu
// lock (by mouse and by shortcut key), delay, auxputbyte, help and version, the
// Escape poll, printing on the window, and the rest of the window's side.
#include "window_fixture.h"

#include "app/print_surface.h"
#include "documents/data_list_model.h"
#include "platform/escape_key.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <thread>

using namespace kalvento;
using namespace kalvento::test;

namespace {
const char *const kTopMenus[] = {"mnuDatei", "mnuCom", "mnuEinlese", "mnuHelp"};

QStringList enabledTopMenus(MainWindow &window)
{
    QStringList enabled;
    for (const char *name : kTopMenus)
        if (menu(window, name)->menuAction()->isEnabled())
            enabled << QLatin1String(name);
    return enabled;
}
const QStringList kAllTopMenus = {"mnuDatei", "mnuCom", "mnuEinlese", "mnuHelp"};
} // namespace

class TestWindowCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<Recorders> recorders;
    QStringList commLog;
    std::unique_ptr<MainWindow> window;

private slots:
    void init()
    {
        folder = std::make_unique<ProgramFolder>();
        QVERIFY(folder->isValid());
        QVERIFY(folder->write("Port.txt", " 3\r\n"));
        recorders = std::make_unique<Recorders>();
        commLog.clear();
        window = makeWindow(folder->path(), commLog);
        window->startUp();
        QVERIFY(showActive(*window));
        commLog.clear();
        EscapeKey::clear();
    }
    void cleanup()
    {
        window.reset();
        recorders.reset();
        folder.reset();
    }

    // ---- menu lock ----------------------------------------------------------

    void lockTwiceUnlockOnce()
    {
        window->MenueGesperrt();
        QCOMPARE(enabledTopMenus(*window), QStringList());
        window->MenueGesperrt();
        QCOMPARE(enabledTopMenus(*window), QStringList());
        window->MenueFrei();
        QCOMPARE(enabledTopMenus(*window), kAllTopMenus);
    }

    void unlockWithoutLockChangesNothing()
    {
        window->MenueFrei();
        QCOMPARE(enabledTopMenus(*window), kAllTopMenus);
        for (QAction *a : window->findChildren<QAction *>())
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }

    void lockTouchesOnlyTheTopMenus()
    {
        window->MenueGesperrt();
        for (QAction *a : window->findChildren<QAction *>()) {
            if (a->menu() && window->menuBar()->actions().contains(a))
                continue;
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        }
        // the rest of the window stays usable
        QVERIFY(window->findChild<QLabel *>("Picture3")->isEnabled());
        QVERIFY(window->isEnabled());
    }

    void lockedShortcutsRunNothing_data()
    {
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QKeySequence>("keys");

        QTest::newRow("Ctrl+O open") << "mnuOpen" << QKeySequence("Ctrl+O");
        QTest::newRow("Ctrl+S save") << "mnuSpeichern" << QKeySequence("Ctrl+S");
        QTest::newRow("Ctrl+P print") << "mnuDrucken" << QKeySequence("Ctrl+P");
        QTest::newRow("Ctrl+E end") << "mnuEnd" << QKeySequence("Ctrl+E");
        QTest::newRow("Ctrl+F1 port dialog") << "mnuInterface1" << QKeySequence("Ctrl+F1");
        QTest::newRow("F1 help") << "mnuHelp1" << QKeySequence("F1");
    }
    void lockedShortcutsRunNothing()
    {
        QFETCH(QString, itemName);
        QFETCH(QKeySequence, keys);
        QAction *target = item(*window, itemName.toLatin1());
        QVERIFY(target);
        QCOMPARE(target->shortcut(), keys);
        QSignalSpy triggered(target, &QAction::triggered);

        window->MenueGesperrt();
        window->MenueGesperrt();
        QTest::keySequence(window.get(), keys);
        QTest::keySequence(window->findChild<QWidget *>("Picture2"), keys);
        QCoreApplication::processEvents();

        QCOMPARE(triggered.count(), 0);
        QVERIFY(recorders->messages.isEmpty());
        QVERIFY(recorders->dialogs.isEmpty());
        QVERIFY(recorders->opened.isEmpty());
        QCOMPARE(recorders->processEnds, 0);
        QVERIFY(!window->isEnding());
        QVERIFY(commLog.isEmpty());
        QVERIFY(!window->portDialog().dialog() || !window->portDialog().dialog()->isVisible());
    }

    // The unlocked counterpart: the same keys reach their items.
    void unlockedShortcutsRun_data()
    {
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QKeySequence>("keys");

        QTest::newRow("Ctrl+E ends") << "mnuEnd" << QKeySequence("Ctrl+E");
        QTest::newRow("F1 opens help") << "mnuHelp1" << QKeySequence("F1");
        QTest::newRow("Ctrl+O asks for a file") << "mnuOpen" << QKeySequence("Ctrl+O");
    }
    void unlockedShortcutsRun()
    {
        QFETCH(QString, itemName);
        QFETCH(QKeySequence, keys);
        QSignalSpy triggered(item(*window, itemName.toLatin1()), &QAction::triggered);

        window->MenueGesperrt();
        window->MenueFrei();
        QTest::keySequence(window.get(), keys);
        QCoreApplication::processEvents();

        QCOMPARE(triggered.count(), 1);
        QCOMPARE(recorders->processEnds + recorders->opened.size() + recorders->dialogs.size(), 1);
    }

    void lockedMenusDoNotOpen_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("locked") << true;
        QTest::newRow("free") << false;
    }
    void lockedMenusDoNotOpen()
    {
        QFETCH(bool, locked);
        if (locked)
            window->MenueGesperrt();
        // the mnemonic of the menu bar ("&Hilfe"; "&Datei" and "&Daten Transfer" share theirs)
        QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
        QCOMPARE(menu(*window, "mnuHelp")->isVisible(), !locked);
        menu(*window, "mnuHelp")->hide();

        QMenuBar *bar = window->menuBar();
        for (const char *name : kTopMenus) {
            QMenu *m = menu(*window, name);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
            QCOMPARE(m->isVisible(), !locked);
            m->hide();
        }
    }

    void lockedItemsIgnoreATrigger()
    {
        window->MenueGesperrt();
        for (const char *name : {"mnuEnd", "mnuInfo", "mnuHelp1", "mnuOpen", "mnuTemboFN", "mnuFX2400"})
            item(*window, name)->trigger();
        QCoreApplication::processEvents();
        QVERIFY(recorders->messages.isEmpty());
        QVERIFY(recorders->opened.isEmpty());
        QVERIFY(recorders->dialogs.isEmpty());
        QCOMPARE(recorders->processEnds, 0);
        QVERIFY(commLog.isEmpty());
    }

    // ---- delay and auxputbyte ----------------------------------------------

    void delayWaitsWithoutEvents_data()
    {
        QTest::addColumn<double>("ms");
        QTest::newRow("0") << 0.0;
        QTest::newRow("below 0") << -5.0;
        QTest::newRow("fraction") << 1.5;
        QTest::newRow("200") << 200.0;
    }
    void delayWaitsWithoutEvents()
    {
        QFETCH(double, ms);
        bool timerRan = false;
        QTimer::singleShot(0, this, [&] { timerRan = true; });
        QElapsedTimer clock;
        clock.start();

        window->delay(ms);

        QVERIFY(clock.nsecsElapsed() >= qint64(std::max(ms, 0.0) * 1e6));
        QVERIFY2(!timerRan, "delay serviced an event");
        QCoreApplication::processEvents();
        QVERIFY(timerRan);
    }

    void auxputbyteSendsOneByte_data()
    {
        QTest::addColumn<int>("byte");
        for (int b : {0, 10, 13, 36, 127, 128, 255})
            QTest::addRow("%d", b) << b;
    }
    void auxputbyteSendsOneByte()
    {
        QFETCH(int, byte);
        window->MSComm1().setPortOpen(true);
        commLog.clear();
        window->auxputbyte(quint8(byte));
        QCOMPARE(commLog, QStringList{QStringLiteral("Output ") + QString::fromLatin1(QByteArray(1, char(byte)).toHex())});
    }

    void auxputbyteOnClosedPortThrows()
    {
        QVERIFY_THROWS_EXCEPTION(SerialError, window->auxputbyte('A'));
        QVERIFY(commLog.isEmpty());
    }

    // ---- help and version -----------------------------------------------------

    void helpByItemKeyAndPicture()
    {
        const QString page = folder->filePath("HTML_Help/Kalvento_Help_D.html");
        item(*window, "mnuHelp1")->trigger();
        QTest::keyClick(window.get(), Qt::Key_F1);
        QTest::mouseClick(window->findChild<QLabel *>("Picture3"), Qt::LeftButton);
        QCOMPARE(recorders->opened, (QStringList{page, page, page}));
        QVERIFY(recorders->messages.isEmpty());
    }

    void helpPicturesWorksDuringTheLock()
    {
        window->MenueGesperrt();
        QTest::mouseClick(window->findChild<QLabel *>("Picture3"), Qt::LeftButton);
        QCOMPARE(recorders->opened.size(), 1);
    }

    void helpPathReachesTheBrowserUnchanged_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("blanks") << "Meine Programme/KALVENTO 16";
        QTest::newRow("umlauts") << "Prüfstand Größe/Maße";
        QTest::newRow("beyond latin-1") << "Отчёт 測定";
        QTest::newRow("percent and hash") << "Werk 100% #2";
    }
    void helpPathReachesTheBrowserUnchanged()
    {
        QFETCH(QString, folderName);
        ProgramFolder odd(folderName);
        QVERIFY(odd.isValid());
        QVERIFY(odd.write("Port.txt", " 2\r\n"));
        QStringList log;
        auto other = makeWindow(odd.path(), log);
        other->startUp();
        other->OpenHelpPage();
        other->OpenHelpPage(); // each request opens one more
        const QString page = odd.path() + QStringLiteral("/HTML_Help/Kalvento_Help_D.html");
        QCOMPARE(recorders->opened, (QStringList{page, page}));
    }

    void helpWithoutHelpFolderSaysNothing()
    {
        QVERIFY(QDir(folder->filePath("HTML_Help")).removeRecursively());
        window->OpenHelpPage();
        QTest::mouseClick(window->findChild<QLabel *>("Picture3"), Qt::LeftButton);
        QVERIFY(recorders->opened.isEmpty());
        QVERIFY(recorders->messages.isEmpty());
    }

    void versionBox()
    {
        item(*window, "mnuInfo")->trigger();
        QCOMPARE(recorders->messages.size(), 1);
        QCOMPARE(recorders->messages[0].title, QStringLiteral("Programm-Version"));
        QCOMPARE(recorders->messages[0].text, QStringLiteral("KALVENTO Programm-Version 16.2.0"));
        QCOMPARE(recorders->messages[0].icon, QMessageBox::Information);
    }

    // ---- Escape ---------------------------------------------------------------

    void escapeInAnyWindowIsSeenOnceByThePoll()
    {
        QVERIFY(!window->escapePressed());

        QTest::keyClick(window->findChild<QWidget *>("Text1"), Qt::Key_Escape);
        QVERIFY(window->escapePressed());
        QVERIFY2(!window->escapePressed(), "the poll consumes the press");

        QLineEdit elsewhere; // another window of the program, with the focus
        elsewhere.show();
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        QVERIFY(window->escapePressed());

        QTest::keyClick(window.get(), Qt::Key_A);
        QTest::keyRelease(window.get(), Qt::Key_Escape);
        QVERIFY2(!window->escapePressed(), "other keys and releases are no press");
    }

    void escapeDuringDelayIsSeenByTheNextPoll()
    {
        QVERIFY(!window->escapePressed());
        QWidget *target = window->findChild<QWidget *>("Picture2");
        // the key arrives while the thread sleeps in delay(): it waits in the queue
        std::thread presser([target] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        window->delay(200);
        presser.join();
        QVERIFY(window->escapePressed());
    }

    // A press from before the command (closing a menu, a message box) does not end
    // the next transfer; the press made during it does.
    void escapeBeforeATransferDoesNotEndIt()
    {
        QTest::keyClick(window.get(), Qt::Key_Escape);
        bool pressedDuring = false;
        MainWindow *w = window.get();
        QTimer::singleShot(500, w, [w, &pressedDuring] { // after the transfer's first wait
            pressedDuring = true;
            QTest::keyClick(w, Qt::Key_Escape);
        });

        item(*window, "mnuTemboFN")->trigger();

        QVERIFY2(pressedDuring, "the transfer ended before the press made during it");
        QCOMPARE(enabledTopMenus(*window), kAllTopMenus);
        QVERIFY(commLog.contains("PortOpen true"));
        QCOMPARE(commLog.last(), QStringLiteral("PortOpen false"));
        QVERIFY(window->findChild<QWidget *>("stat1")->isVisible());
        QVERIFY(recorders->messages.isEmpty());
    }

    // ---- the window's side of a transfer ---------------------------------------

    void printOnWindowStaysDrawn()
    {
        PrintSurface &surface = window->surface();
        const QImage blank = surface.grab().toImage();
        const int lineHeight = surface.fontMetrics().height();
        QCOMPARE(surface.printPosition(), 0);

        const QString line = QStringLiteral(" Gewählte Schnittstelle ist bereits belegt ! ! ! ");
        window->printOnWindow(line);
        window->printOnWindow(line);
        QCOMPARE(surface.printedLines(), (QStringList{line, line}));
        QCOMPARE(surface.printPosition(), 2 * lineHeight);

        // both lines are drawn on the surface, one below the other, left of the photograph
        surface.repaint();
        const QImage drawn = surface.grab().toImage();
        auto inkIn = [&](int top) {
            int ink = 0;
            for (int y = top; y < top + lineHeight; ++y)
                for (int x = 0; x < 280; ++x)
                    ink += drawn.pixel(x, y) != blank.pixel(x, y);
            return ink;
        };
        QVERIFY(inkIn(0) > 20);
        QVERIFY(inkIn(lineHeight) > 20);
        QCOMPARE(inkIn(0), inkIn(lineHeight));
        QCOMPARE(inkIn(2 * lineHeight), 0);
    }

    void listAndControlsFollowTheTransfer()
    {
        window->setListVisible(true);
        window->setPrompt(QStringLiteral("Übertragung am Gerät starten"));
        window->setPromptVisible(true);
        window->setEscapeHintVisible(true);
        window->setFxuHintVisible(true);
        window->setClipboardButtonVisible(true);
        window->setProgressVisible(true);
        for (const char *name : {"stat1", "WarnText2", "WarnText1", "FxuText1", "Clipboard1", "Datenscroll1"})
            QVERIFY2(window->findChild<QWidget *>(name)->isVisible(), name);
        QCOMPARE(window->findChild<QLineEdit *>("WarnText2")->text(), QStringLiteral("Übertragung am Gerät starten"));

        window->clearList();
        window->appendLine(QByteArray("12.5 \xb5m"));
        window->appendLine(QByteArray("A\r\nB"));
        QCOMPARE(window->listLines(), (QList<QByteArray>{QByteArray("12.5 \xb5m"), QByteArray("A\r\nB")}));
        QCOMPARE(window->dataList().lines(), window->listLines());

        auto *list = window->findChild<QListView *>("stat1");
        list->setCurrentIndex(window->dataList().index(1));
        window->clearListSelection();
        QVERIFY(!list->selectionModel()->hasSelection());
        QVERIFY(!list->currentIndex().isValid());
    }

    void progressCountsWhole_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("50 of 300") << 300 << 50;
        QTest::newRow("at the maximum") << 300 << 300;
        QTest::newRow("above the maximum") << 100 << 101;
        QTest::newRow("back to 0") << 50 << 0;
    }
    void progressCountsWhole()
    {
        QFETCH(int, maximum);
        QFETCH(int, value);
        window->setProgressMaximum(maximum);
        window->setProgressValue(value);
        QCOMPARE(window->progressMaximum(), maximum);
        QCOMPARE(window->progressValue(), value);
        auto *bar = window->findChild<QProgressBar *>("Datenscroll1");
        QCOMPARE(bar->maximum(), maximum);
        QCOMPARE(bar->value(), std::min(value, maximum));
    }

    // A visible bar catches up with the count after the events are serviced.
    void visibleProgressFollowsTheCount()
    {
        auto *bar = window->findChild<QProgressBar *>("Datenscroll1");
        window->setProgressMaximum(300);
        window->setProgressValue(0);
        window->setProgressVisible(true);
        for (int i = 1; i <= 200; ++i)
            window->setProgressValue(i);
        QCOMPARE(window->progressValue(), 200);
        QTRY_COMPARE(bar->value(), 200);

        window->setProgressValue(7);
        window->setProgressVisible(false);
        QCOMPARE(bar->value(), 7);
        window->setProgressMaximum(5);
        QCOMPARE(bar->value(), 5);
        QCOMPARE(window->progressValue(), 7);
    }

    void blockFilePathThroughSpeichern2()
    {
        recorders->answers << folder->filePath("mes/Block") << std::nullopt;
        const QString filter = QStringLiteral("Messdatenfile (*.mes)|*.mes|");
        QCOMPARE(window->chooseBlockFilePath(filter, folder->filePath("mes")), folder->filePath("mes/Block"));
        QCOMPARE(window->chooseBlockFilePath(filter, folder->filePath("mes")), std::nullopt);
        QCOMPARE(recorders->dialogs.size(), 2);
        QCOMPARE(recorders->dialogs[0].mode, CommonFileDialog::Mode::Save);
        QCOMPARE(recorders->dialogs[0].filter, filter);
        QCOMPARE(recorders->dialogs[0].initDir, folder->filePath("mes"));
        QCOMPARE(recorders->dialogs[0].title, QStringLiteral("Messdaten speichern"));
        // the settings stay for the next user of the dialog
        QCOMPARE(window->Speichern2().Filter, filter);
        QCOMPARE(window->Speichern2().InitDir, folder->filePath("mes"));
        QCOMPARE(window->Speichern2().DefaultExt, QStringLiteral("mes"));
    }

    void errorsAreGermanBoxesTitledKalvento()
    {
        window->showError(QStringLiteral("COM3: Das Gerät antwortet nicht mehr."));
        QCOMPARE(recorders->messages.size(), 1);
        QCOMPARE(recorders->messages[0].title, QStringLiteral("KALVENTO"));
        QCOMPARE(recorders->messages[0].text, QStringLiteral("COM3: Das Gerät antwortet nicht mehr."));
    }

    void serviceEventsRunsPendingEvents()
    {
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });
        window->serviceEvents();
        QVERIFY(ran);
    }

    void portDialogClosesTheMainPortFirst()
    {
        window->MSComm1().setPortOpen(true);
        commLog.clear();
        item(*window, "mnuInterface1")->trigger();
        QVERIFY(!commLog.isEmpty());
        QCOMPARE(commLog.first(), QStringLiteral("PortOpen false"));
        QVERIFY(!window->MSComm1().portOpen());
    }
};

QTEST_MAIN(TestWindowCommands)
#include "test_window_commands.moc"
