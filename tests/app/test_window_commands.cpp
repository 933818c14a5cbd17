// The commands of the main window and what the transfers use of it: the menu
// lock (by mouse and by shortcut key), delay, auxputbyte, help and version, the
// Escape poll, printing on the window, and the rest of the window's side.
#include "window_fixture.h"

#include "app/print_surface.h"
#include "core/waits.h"
#include "documents/data_list_model.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QRawFont>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <thread>

using namespace kalvento;
using namespace kalvento::test;

namespace {
const char *const kTopMenus[] = {"mnuDatei", "mnuCom", "mnuEinlese", "mnuAuswertung", "mnuHelp"};

QStringList enabledTopMenus(MainWindow &window)
{
    QStringList enabled;
    for (const char *name : kTopMenus)
        if (menu(window, name)->menuAction()->isEnabled())
            enabled << QLatin1String(name);
    return enabled;
}
const QStringList kAllTopMenus = {"mnuDatei", "mnuCom", "mnuEinlese", "mnuAuswertung", "mnuHelp"};
} // namespace

class TestWindowCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowUnderTest> t;

private slots:
    void init()
    {
        t = std::make_unique<WindowUnderTest>();
        QVERIFY(t->startActive());
    }
    void cleanup() { t.reset(); }

    // ---- menu lock ----------------------------------------------------------

    void lockTwiceUnlockOnce()
    {
        t->window->MenueGesperrt();
        QCOMPARE(enabledTopMenus(*t->window), QStringList());
        t->window->MenueGesperrt();
        QCOMPARE(enabledTopMenus(*t->window), QStringList());
        t->window->MenueFrei();
        QCOMPARE(enabledTopMenus(*t->window), kAllTopMenus);
    }

    void unlockWithoutLockChangesNothing()
    {
        t->window->MenueFrei();
        QCOMPARE(enabledTopMenus(*t->window), kAllTopMenus);
        for (QAction *a : t->window->findChildren<QAction *>())
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }

    void lockTouchesOnlyTheTopMenus()
    {
        t->window->MenueGesperrt();
        for (QAction *a : t->window->findChildren<QAction *>()) {
            if (a->menu() && t->window->menuBar()->actions().contains(a))
                continue;
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        }
        // the rest of the window stays usable
        QVERIFY(t->window->findChild<QLabel *>("Picture3")->isEnabled());
        QVERIFY(t->window->isEnabled());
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
        QTest::newRow("Ctrl+T statistics") << "mnuStatistik" << QKeySequence("Ctrl+T");
        QTest::newRow("Ctrl+R report") << "mnuPruefbericht" << QKeySequence("Ctrl+R");
    }
    void lockedShortcutsRunNothing()
    {
        QFETCH(QString, itemName);
        QFETCH(QKeySequence, keys);
        QAction *target = item(*t->window, itemName.toLatin1());
        QVERIFY(target);
        QCOMPARE(target->shortcut(), keys);
        QSignalSpy triggered(target, &QAction::triggered);

        t->window->MenueGesperrt();
        t->window->MenueGesperrt();
        QTest::keySequence(t->window.get(), keys);
        QTest::keySequence(t->window->findChild<QWidget *>("Picture2"), keys);
        QCoreApplication::processEvents();

        QCOMPARE(triggered.count(), 0);
        QVERIFY(t->recorders.messages.isEmpty());
        QVERIFY(t->recorders.dialogs.isEmpty());
        QVERIFY(t->recorders.opened.isEmpty());
        QCOMPARE(t->recorders.processEnds, 0);
        QVERIFY(!t->window->isEnding());
        QVERIFY(t->log.isEmpty());
        QVERIFY(!t->window->portDialog().dialog() || !t->window->portDialog().dialog()->isVisible());
        QVERIFY(!t->window->findChild<QWidget *>("Statistik"));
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
        QSignalSpy triggered(item(*t->window, itemName.toLatin1()), &QAction::triggered);

        t->window->MenueGesperrt();
        t->window->MenueFrei();
        QTest::keySequence(t->window.get(), keys);
        QCoreApplication::processEvents();

        QCOMPARE(triggered.count(), 1);
        QCOMPARE(t->recorders.processEnds + t->recorders.opened.size() + t->recorders.dialogs.size(), 1);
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
            t->window->MenueGesperrt();
        // the mnemonic of the menu bar ("&Hilfe"; "&Datei" and "&Daten Transfer" share theirs)
        QTest::keyClick(t->window.get(), Qt::Key_H, Qt::AltModifier);
        QCOMPARE(menu(*t->window, "mnuHelp")->isVisible(), !locked);
        menu(*t->window, "mnuHelp")->hide();

        QMenuBar *bar = t->window->menuBar();
        for (const char *name : kTopMenus) {
            QMenu *m = menu(*t->window, name);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
            QCOMPARE(m->isVisible(), !locked);
            m->hide();
        }
    }

    void lockedItemsIgnoreATrigger()
    {
        t->window->MenueGesperrt();
        for (const char *name : {"mnuEnd", "mnuInfo", "mnuHelp1", "mnuOpen", "mnuTemboFN", "mnuFX2400", "mnuStatistik", "mnuPruefbericht", "mnuExport"})
            item(*t->window, name)->trigger();
        QCoreApplication::processEvents();
        QVERIFY(t->recorders.messages.isEmpty());
        QVERIFY(t->recorders.opened.isEmpty());
        QVERIFY(t->recorders.dialogs.isEmpty());
        QCOMPARE(t->recorders.processEnds, 0);
        QVERIFY(t->log.isEmpty());
        QVERIFY(!t->window->findChild<QWidget *>("Statistik"));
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

        t->window->delay(ms);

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
        t->window->MSComm1().setPortOpen(true);
        t->log.clear();
        t->window->auxputbyte(quint8(byte));
        QCOMPARE(t->log, QStringList{QStringLiteral("Output ") + QString::fromLatin1(QByteArray(1, char(byte)).toHex())});
    }

    void auxputbyteOnClosedPortThrows()
    {
        QVERIFY_THROWS_EXCEPTION(SerialError, t->window->auxputbyte('A'));
        QVERIFY(t->log.isEmpty());
    }

    // ---- help and version -----------------------------------------------------

    void helpByItemKeyAndPicture()
    {
        const QString page = t->folder.filePath("HTML_Help/Kalvento_Help_D.html");
        item(*t->window, "mnuHelp1")->trigger();
        QTest::keyClick(t->window.get(), Qt::Key_F1);
        QTest::mouseClick(t->window->findChild<QLabel *>("Picture3"), Qt::LeftButton);
        QCOMPARE(t->recorders.opened, (QStringList{page, page, page}));
        QVERIFY(t->recorders.messages.isEmpty());
    }

    void helpPicturesWorksDuringTheLock()
    {
        t->window->MenueGesperrt();
        QTest::mouseClick(t->window->findChild<QLabel *>("Picture3"), Qt::LeftButton);
        QCOMPARE(t->recorders.opened.size(), 1);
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
        WindowUnderTest odd(folderName);
        QVERIFY(odd.start());
        odd.window->OpenHelpPage();
        odd.window->OpenHelpPage(); // each request opens one more
        const QString page = odd.folder.path() + QStringLiteral("/HTML_Help/Kalvento_Help_D.html");
        QCOMPARE(odd.recorders.opened, (QStringList{page, page}));
    }

    // No browser, no handler: each way to the help says where the page is and what
    // opens it, and the window goes on.
    void helpTheDesktopCannotOpenSaysWhere()
    {
        WindowUnderTest odd(QStringLiteral("Prüfstand 100% #2"));
        odd.recorders.desktopOpens = false;
        QVERIFY(odd.startActive());
        item(*odd.window, "mnuHelp1")->trigger();
        QTest::keyClick(odd.window.get(), Qt::Key_F1);
        QTest::mouseClick(odd.window->findChild<QLabel *>("Picture3"), Qt::LeftButton);

        const QString page = QDir::toNativeSeparators(odd.folder.path() + "/HTML_Help/Kalvento_Help_D.html");
        QCOMPARE(odd.recorders.opened.size(), 3);
        QCOMPARE(odd.recorders.messages.size(), 3);
        for (const ShownMessage &m : odd.recorders.messages) {
            QVERIFY2(m.text.endsWith(QLatin1Char('\n') + page), qPrintable(m.text));
            QVERIFY(m.text.contains(QStringLiteral("mit einem Webbrowser")));
        }
        QVERIFY(!odd.window->isEnding());
    }

    void helpWithoutHelpFolderSaysNothing()
    {
        QVERIFY(QDir(t->folder.filePath("HTML_Help")).removeRecursively());
        t->window->OpenHelpPage();
        QTest::mouseClick(t->window->findChild<QLabel *>("Picture3"), Qt::LeftButton);
        QVERIFY(t->recorders.opened.isEmpty());
        QVERIFY(t->recorders.messages.isEmpty());
    }

    void versionBox()
    {
        item(*t->window, "mnuInfo")->trigger();
        QCOMPARE(t->recorders.messages.size(), 1);
        QCOMPARE(t->recorders.messages[0].title, QStringLiteral("Programm-Version"));
        QCOMPARE(t->recorders.messages[0].text, QStringLiteral("KALVENTO Programm-Version 16.2.0"));
        QCOMPARE(t->recorders.messages[0].icon, QMessageBox::Information);
    }

    // ---- Escape ---------------------------------------------------------------

    void escapeInAnyWindowIsSeenOnceByThePoll()
    {
        QVERIFY(!t->window->escapePressed());

        QTest::keyClick(t->window->findChild<QWidget *>("Text1"), Qt::Key_Escape);
        QVERIFY(t->window->escapePressed());
        QVERIFY2(!t->window->escapePressed(), "the poll consumes the press");

        QLineEdit elsewhere; // another window of the program, with the focus
        elsewhere.show();
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        QVERIFY(t->window->escapePressed());

        QTest::keyClick(t->window.get(), Qt::Key_A);
        QTest::keyRelease(t->window.get(), Qt::Key_Escape);
        QVERIFY2(!t->window->escapePressed(), "other keys and releases are no press");
    }

    void escapeDuringDelayIsSeenByTheNextPoll()
    {
        QVERIFY(!t->window->escapePressed());
        QWidget *target = t->window->findChild<QWidget *>("Picture2");
        // the key arrives while the thread sleeps in delay(): it waits in the queue
        std::thread presser([target] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        t->window->delay(200);
        presser.join();
        QVERIFY(t->window->escapePressed());
    }

    // A press from before the command (closing a menu, a message box) does not end
    // the next transfer; the press made during it does.
    void escapeBeforeATransferDoesNotEndIt()
    {
        QTest::keyClick(t->window.get(), Qt::Key_Escape);
        bool pressedDuring = false;
        MainWindow *w = t->window.get();
        QTimer::singleShot(500, w, [w, &pressedDuring] { // after the transfer's first wait
            pressedDuring = true;
            QTest::keyClick(w, Qt::Key_Escape);
        });

        item(*t->window, "mnuTemboFN")->trigger();

        QVERIFY2(pressedDuring, "the transfer ended before the press made during it");
        QCOMPARE(enabledTopMenus(*t->window), kAllTopMenus);
        QVERIFY(t->log.contains("PortOpen true"));
        QCOMPARE(t->log.last(), QStringLiteral("PortOpen false"));
        QVERIFY(t->window->findChild<QWidget *>("stat1")->isVisible());
        QVERIFY(t->recorders.messages.isEmpty());
    }

    // ---- the window's side of a transfer ---------------------------------------

    void printOnWindowStaysDrawn()
    {
        PrintSurface &surface = t->window->surface();
        const QImage blank = surface.grab().toImage();
        const int lineHeight = surface.fontMetrics().height();
        QCOMPARE(surface.printPosition(), 0);

        const QString line = QStringLiteral(" Gewählte Schnittstelle ist bereits belegt ! ! ! ");
        t->window->printOnWindow(line);
        t->window->printOnWindow(line);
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
        t->window->setListVisible(true);
        t->window->setPrompt(QStringLiteral("Übertragung am Gerät starten"));
        t->window->setPromptVisible(true);
        t->window->setEscapeHintVisible(true);
        t->window->setFxuHintVisible(true);
        t->window->setClipboardButtonVisible(true);
        t->window->setProgressVisible(true);
        for (const char *name : {"stat1", "WarnText2", "WarnText1", "FxuText1", "Clipboard1", "Datenscroll1"})
            QVERIFY2(t->window->findChild<QWidget *>(name)->isVisible(), name);
        QCOMPARE(t->window->findChild<QLabel *>("WarnText2")->text(), QStringLiteral("Übertragung am Gerät starten"));

        t->window->clearList();
        t->window->appendLine(QByteArray("12.5 \xb5m"));
        t->window->appendLine(QByteArray("A\r\nB"));
        QCOMPARE(t->window->listLines(), (QList<QByteArray>{QByteArray("12.5 \xb5m"), QByteArray("A\r\nB")}));
        QCOMPARE(t->window->dataList().lines(), t->window->listLines());

        auto *list = t->window->findChild<QListView *>("stat1");
        list->setCurrentIndex(t->window->dataList().index(1));
        t->window->clearListSelection();
        QVERIFY(!list->selectionModel()->hasSelection());
        QVERIFY(!list->currentIndex().isValid());
    }

    // Every prompt reads whole in its box: a long one wraps onto a second line (and
    // shrinks where a wide font needs it), a short one after it is drawn at the
    // full size again; none takes the focus or shows a selection.
    void promptsReadWhole_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::newRow("start") << QStringLiteral("Daten-Transfer vom Gerät starten!");
        QTest::newRow("running") << QStringLiteral("Daten-Transfer vom Gerät läuft!");
        QTest::newRow("ORBA-SCAN") << QStringLiteral("Am Gerät Taste MENU - Senden - FE/NFE Speicher senden - drücken!");
        QTest::newRow("start mark") << QStringLiteral("Am Gerät Taste MENU - Drucken+PC - Senden zum PC drücken!");
    }
    void promptsReadWhole()
    {
        QFETCH(QString, prompt);
        auto *box = t->window->findChild<QLabel *>("WarnText2");
        QVERIFY(box);
        t->window->show();
        t->window->setPrompt(QStringLiteral("Am Gerät Taste MENU - Senden - FE/NFE Speicher senden - drücken! "
                                            "Am Gerät Taste MENU - Drucken+PC - Senden zum PC drücken!"));
        t->window->setPrompt(prompt);
        t->window->setPromptVisible(true);
        QCOMPARE(box->text(), prompt);
        QCOMPARE(box->toolTip(), prompt);
        QVERIFY(box->wordWrap());
        QVERIFY2(box->heightForWidth(box->width()) <= box->height(), "the prompt is cut");
        // a prompt that fits one line keeps the full size
        if (box->fontMetrics().horizontalAdvance(prompt) < box->contentsRect().width() - 2 * box->margin())
            QCOMPARE(box->font().pointSizeF(), 7.2);
        QVERIFY(box->font().pointSizeF() >= 6.0);
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        QVERIFY(!box->hasSelectedText());
        // and so it is drawn: the box's grey behind blue text, no selection's colour
        const QImage image = box->grab().toImage();
        bool blue = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c(image.pixel(x, y));
                blue = blue || (c.blue() > 200 && c.red() < 80 && c.green() < 80);
                QVERIFY2(c != box->palette().color(QPalette::Highlight), "a selection is drawn");
            }
        QVERIFY(blue);
    }

    // The contact block is read, never moved: it takes no focus, and neither the
    // wheel, the keys nor a scroll of its own move its first line away.
    void contactBlockStaysPut()
    {
        auto *text = t->window->findChild<QPlainTextEdit *>("Text1");
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
        QVERIFY(t->window->focusWidget() != text);
        auto firstLineShown = [text] { return text->cursorForPosition(QPoint(3, 3)).blockNumber() == 0; };

        QWheelEvent wheel(QPointF(20, 20), text->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(text->viewport(), &wheel);
        QVERIFY(firstLineShown());
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(text->hasFocus() == false);
        QTest::keyClick(t->window.get(), Qt::Key_Down);
        QTest::keyClick(t->window.get(), Qt::Key_PageDown);
        QVERIFY(firstLineShown());
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum() + 1); // as a drag would
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        QVERIFY(firstLineShown());

        // all eight lines are drawn whole inside the box
        QTextCursor eighth(text->document()->findBlockByNumber(7));
        QVERIFY(eighth.block().isValid() && !eighth.block().text().trimmed().isEmpty());
        QVERIFY(text->cursorRect(eighth).bottom() < text->viewport()->height());
    }

    // Every row of the list is one line high, whatever control characters its entry
    // holds: a line end inside an entry draws as its picture.
    void rowsAreOneLineHigh()
    {
        auto *list = t->window->findChild<QListView *>("stat1");
        t->window->setListVisible(true);
        auto rowHeight = [&](const QList<QByteArray> &lines) {
            t->window->dataList().setLines(lines);
            list->doItemsLayout();
            return list->visualRect(t->window->dataList().index(0)).height();
        };
        const int plain = rowHeight({"12.5 um", "13.0 um"});
        QVERIFY(plain > 0 && plain < 2 * list->fontMetrics().height());
        QCOMPARE(rowHeight({"\n 12.5 um", "\n 13.0 um"}), plain);
        QCOMPARE(rowHeight({"A\r\nB\r\nC", "D"}), plain);
        QCOMPARE(rowHeight({QByteArray("\x0b\x0c\x1c\x1d\x1e\x85 12", 9)}), plain);
        QCOMPARE(t->window->listLines().constFirst(), QByteArray("\x0b\x0c\x1c\x1d\x1e\x85 12", 9));

        // and the pictures are drawn, not empty boxes: a font on this system has them
        const QList<char32_t> pictures = {0x2400, 0x240a, 0x240d, 0x241f, 0x2421};
        bool found = false;
        for (const QString &family : QFontDatabase::families()) {
            const QRawFont font = QRawFont::fromFont(QFont(family));
            found = std::all_of(pictures.begin(), pictures.end(), [&](char32_t c) { return font.supportsCharacter(c); });
            if (found)
                break;
        }
        QVERIFY2(found, "no installed font draws the control pictures (scripts/install-deps)");
    }

    // A list filled anew shows its first entry at the top with nothing selected, however
    // it was scrolled before: after an open and after a transfer.
    void listShownFromItsFirstEntry()
    {
        auto *list = t->window->findChild<QListView *>("stat1");
        QList<QByteArray> old;
        QByteArray file;
        for (int i = 1; i <= 173; ++i) {
            old << QByteArray::number(i) + " alt";
            file += QByteArray::number(i) + " neu\r\n";
        }
        QVERIFY(t->folder.write("mes/neu.mes", file + "\r\n"));
        auto scrollToTheEnd = [&] {
            t->window->setListVisible(true);
            t->window->dataList().setLines(old);
            QApplication::processEvents();
            list->setCurrentIndex(t->window->dataList().index(160));
            list->scrollToBottom();
            QApplication::processEvents();
            return list->indexAt(QPoint(2, 2)).row() > 100 && list->selectionModel()->hasSelection();
        };
        auto shownFromTheStart = [&](const QByteArray &first) {
            QApplication::processEvents();
            return list->isVisible() && list->indexAt(QPoint(2, 2)).row() == 0
                && list->model()->data(list->indexAt(QPoint(2, 2))).toString() == QString::fromLatin1(first)
                && !list->selectionModel()->hasSelection() && !list->currentIndex().isValid();
        };

        QVERIFY(scrollToTheEnd());
        t->recorders.answers << t->folder.filePath("mes/neu.mes");
        item(*t->window, "mnuOpen")->trigger();
        QCOMPARE(t->window->dataList().count(), 173);
        QVERIFY(shownFromTheStart("1 neu"));

        // a transfer: the list hidden, cleared, filled line by line, shown again
        QVERIFY(scrollToTheEnd());
        t->window->setListVisible(false);
        t->window->clearList();
        for (int i = 1; i <= 173; ++i)
            t->window->appendLine(QByteArray::number(i) + " empfangen");
        t->window->setListVisible(true);
        QVERIFY(shownFromTheStart("1 empfangen"));
    }

    // The window's list places its rows by their number and keeps nothing per row;
    // it must show, scroll, move and select as a QListView of the same entries does.
    // Both lie side by side in the window, are given the same entries, keys and
    // click, and must end on the same row, at the same place, drawn alike pixel by
    // pixel: on the screen (what the updates painted) and drawn afresh.
    void listBehavesAsAQListView_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QPoint>("click"); // in the viewport; none when null
        QTest::addColumn<int>("sideways"); // horizontal scroll, pixels
        QTest::addColumn<QList<QByteArray>>("appended"); // while the list is shown

        using K = QList<int>;
        const QList<QByteArray> none;
        QTest::newRow("from the top") << 200 << -1 << K{} << QPoint() << 0 << none;
        QTest::newRow("down, page down, up") << 200 << 3 << K{Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up} << QPoint()
                                             << 0 << none;
        QTest::newRow("to the end and a page back") << 200 << 0 << K{Qt::Key_End, Qt::Key_PageUp} << QPoint() << 0
                                                    << none;
        QTest::newRow("page down near the end") << 200 << 190 << K{Qt::Key_PageDown, Qt::Key_PageDown} << QPoint() << 0
                                                << none;
        QTest::newRow("page up near the top") << 200 << 40 << K{Qt::Key_PageUp, Qt::Key_PageUp} << QPoint() << 0
                                              << none;
        QTest::newRow("home from far down") << 200 << 150 << K{Qt::Key_Home} << QPoint() << 0 << none;
        QTest::newRow("up at the first, down at the last") << 200 << 0 << K{Qt::Key_Up, Qt::Key_End, Qt::Key_Down}
                                                          << QPoint() << 0 << none;
        QTest::newRow("a click on a row") << 200 << 40 << K{} << QPoint(20, 75) << 0 << none;
        QTest::newRow("a click below the last row") << 5 << 2 << K{} << QPoint(20, 300) << 0 << none;
        QTest::newRow("fewer rows than fit") << 5 << 4 << K{Qt::Key_PageUp, Qt::Key_Down} << QPoint() << 0 << none;
        QTest::newRow("scrolled sideways") << 200 << 10 << K{Qt::Key_Down} << QPoint() << 37 << none;
        QTest::newRow("a million lines, far down") << 1000000 << 987654 << K{Qt::Key_PageDown, Qt::Key_Down}
                                                   << QPoint(30, 40) << 0 << none;
        const QList<QByteArray> more(30, "12.5 \xb5m");
        QTest::newRow("rows appended into the free space") << 5 << -1 << K{} << QPoint() << 0 << more.mid(0, 3);
        QTest::newRow("rows appended, the bars come") << 20 << 15 << K{Qt::Key_PageDown} << QPoint() << 0 << more;
        QTest::newRow("rows appended below the shown ones") << 200 << 0 << K{Qt::Key_End} << QPoint() << 0 << more;
        QTest::newRow("a wider entry appended") << 20 << 3 << K{Qt::Key_Down} << QPoint() << 0
                                               << QList<QByteArray>{"kurz", QByteArray(900, 'w')};
        QTest::newRow("a million lines, to the end") << 1000000 << 0 << K{Qt::Key_End} << QPoint() << 0 << none;
    }

    void listBehavesAsAQListView()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(QPoint, click);
        QFETCH(int, sideways);
        QFETCH(QList<QByteArray>, appended);

        // Every tenth entry holds control characters; the last is long and drawn cut.
        QList<QByteArray> lines;
        lines.reserve(count);
        for (int i = 0; i < count - 1; ++i)
            lines << QByteArray::number(i) + (i % 10 ? " 12.5 \xb5m" : "\r\n12.5\t\x7f");
        lines << "lang " + QByteArray(DataListModel::kDrawnLength + 50, 'y');
        DataListModel &model = t->window->dataList();
        auto *list = t->window->findChild<QListView *>("stat1");
        t->window->setListVisible(true);
        model.setLines(lines);

        QListView reference(list->parentWidget());
        reference.setUniformItemSizes(true);
        reference.setFont(list->font());
        reference.setGeometry(list->geometry().translated(list->width() + 20, 0)); // beside it
        reference.setModel(&model);
        reference.show();
        for (QListView *view : {list, &reference})
            view->doItemsLayout();
        for (const QByteArray &line : appended) {
            model.append(line);
            QApplication::processEvents();
        }
        for (QListView *view : {list, &reference}) {
            if (start >= 0) {
                view->setCurrentIndex(model.index(start));
                view->scrollTo(model.index(start));
            }
            for (int key : keys)
                QTest::keyClick(view, Qt::Key(key));
            if (!click.isNull())
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, click);
            view->horizontalScrollBar()->setValue(sideways);
            view->clearFocus(); // the one clicked last would draw its focus
            QApplication::processEvents();
        }
        QCOMPARE(list->currentIndex().row(), reference.currentIndex().row());
        QCOMPARE(list->selectionModel()->selectedIndexes(), reference.selectionModel()->selectedIndexes());
        QCOMPARE(list->verticalScrollBar()->value(), reference.verticalScrollBar()->value());
        QCOMPARE(list->verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
        QCOMPARE(list->horizontalScrollBar()->maximum(), reference.horizontalScrollBar()->maximum());
        if (list->currentIndex().isValid())
            QCOMPARE(list->visualRect(list->currentIndex()), reference.visualRect(list->currentIndex()));
        const QPoint inside(5, list->viewport()->height() / 2);
        QCOMPARE(list->indexAt(inside), reference.indexAt(inside));
        QCOMPARE(list->viewport()->grab().toImage(), reference.viewport()->grab().toImage());
        auto onScreen = [&](QWidget *viewport) {
            const QPoint at = viewport->mapTo(t->window.get(), QPoint(0, 0));
            const QPixmap shown = viewport->screen()->grabWindow(t->window->winId(), at.x(), at.y(), viewport->width(),
                                                                 viewport->height());
            return shown.toImage();
        };
        QCOMPARE(onScreen(list->viewport()), onScreen(reference.viewport()));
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
        t->window->setProgressMaximum(maximum);
        t->window->setProgressValue(value);
        QCOMPARE(t->window->progressMaximum(), maximum);
        QCOMPARE(t->window->progressValue(), value);
        auto *bar = t->window->findChild<QProgressBar *>("Datenscroll1");
        QCOMPARE(bar->maximum(), maximum);
        QCOMPARE(bar->value(), std::min(value, maximum));
    }

    // A visible bar catches up with the count after the events are serviced.
    void visibleProgressFollowsTheCount()
    {
        auto *bar = t->window->findChild<QProgressBar *>("Datenscroll1");
        t->window->setProgressMaximum(300);
        t->window->setProgressValue(0);
        t->window->setProgressVisible(true);
        for (int i = 1; i <= 200; ++i)
            t->window->setProgressValue(i);
        QCOMPARE(t->window->progressValue(), 200);
        QTRY_COMPARE(bar->value(), 200);

        t->window->setProgressValue(7);
        t->window->setProgressVisible(false);
        QCOMPARE(bar->value(), 7);
        t->window->setProgressMaximum(5);
        QCOMPARE(bar->value(), 5);
        QCOMPARE(t->window->progressValue(), 7);
    }

    void blockFilePathThroughSpeichern2()
    {
        t->recorders.answers << t->folder.filePath("mes/Block") << std::nullopt;
        const QString filter = QStringLiteral("Messdatenfile (*.mes)|*.mes|");
        QCOMPARE(t->window->chooseBlockFilePath(filter, t->folder.filePath("mes")), t->folder.filePath("mes/Block"));
        QCOMPARE(t->window->chooseBlockFilePath(filter, t->folder.filePath("mes")), std::nullopt);
        QCOMPARE(t->recorders.dialogs.size(), 2);
        QCOMPARE(t->recorders.dialogs[0].mode, CommonFileDialog::Mode::Save);
        QCOMPARE(t->recorders.dialogs[0].filter, filter);
        QCOMPARE(t->recorders.dialogs[0].initDir, t->folder.filePath("mes"));
        QCOMPARE(t->recorders.dialogs[0].title, QStringLiteral("Messdaten speichern"));
        // the settings stay for the next user of the dialog, but the port file is never
        // offered as the name of a block file
        t->window->Speichern2().FileName = t->window->portFilePath();
        t->window->chooseBlockFilePath(filter, t->folder.filePath("mes"));
        QCOMPARE(t->recorders.dialogs.size(), 3);
        QCOMPARE(t->recorders.dialogs[2].fileName, QString());
        QCOMPARE(t->window->Speichern2().Filter, filter);
        QCOMPARE(t->window->Speichern2().InitDir, t->folder.filePath("mes"));
        QCOMPARE(t->window->Speichern2().DefaultExt, QStringLiteral("mes"));
    }

    void errorsAreGermanBoxesTitledKalvento()
    {
        t->window->showError(QStringLiteral("COM3: Das Gerät antwortet nicht mehr."));
        QCOMPARE(t->recorders.messages.size(), 1);
        QCOMPARE(t->recorders.messages[0].title, QStringLiteral("KALVENTO"));
        QCOMPARE(t->recorders.messages[0].text, QStringLiteral("COM3: Das Gerät antwortet nicht mehr."));
    }

    void serviceEventsRunsPendingEvents()
    {
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });
        // serviced at most once a millisecond, and calls that come faster read the
        // clock only once in a while
        QTest::qSleep(2);
        for (int call = 0; call < kServiceCallsPerClockRead && !ran; ++call)
            t->window->serviceEvents();
        QVERIFY(ran);
    }

    void portDialogClosesTheMainPortFirst()
    {
        t->window->MSComm1().setPortOpen(true);
        t->log.clear();
        item(*t->window, "mnuInterface1")->trigger();
        QVERIFY(!t->log.isEmpty());
        QCOMPARE(t->log.first(), QStringLiteral("PortOpen false"));
        QVERIFY(!t->window->MSComm1().portOpen());
    }
};

QTEST_MAIN(TestWindowCommands)
#include "test_window_commands.moc"
