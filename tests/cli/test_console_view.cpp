// The console view: what a transfer's window changes become on standard error,
// the live count's rate limit, the Escape poll, the block files' base, and which
// terminal input counts as the Escape key.

#include "cli/console_view.h"
#include "cli/terminal_keys.h"

#include <QTest>

using namespace kalvento;
using namespace kalvento::cli;

namespace {
const QString kStart = QStringLiteral("Daten-Transfer vom Gerät starten!");
const QString kRunning = QStringLiteral("Daten-Transfer vom Gerät läuft!");

struct Console {
    QByteArray written;
    qint64 now = 1000;
    int stops = 0;
    ConsoleView view;

    explicit Console(bool terminal, QString blockBase = {})
        : view([this](const QByteArray &b) { written += b; }, terminal,
               [this] {
                   if (stops == 0)
                       return false;
                   --stops;
                   return true;
               },
               std::move(blockBase), [this] { return now; })
    {
    }
};

// The view calls of a transfer that prompts, receives three lines and closes
// (the order the session frame and the receiver use).
void playPromptedTransfer(Console &c, bool withFxuHint)
{
    c.view.setListVisible(false);
    c.view.setPrompt(kStart);
    c.view.setPromptVisible(true);
    c.view.setEscapeHintVisible(true);
    if (withFxuHint)
        c.view.setFxuHintVisible(true);
    c.view.serviceEvents();
    c.view.clearList();
    c.view.setProgressVisible(true);
    c.view.setPrompt(kRunning);
    c.view.setEscapeHintVisible(true);
    for (const char *line : {"12.5", "13.0", "Ende"})
        c.view.appendLine(line);
    c.view.setEscapeHintVisible(false);
    c.view.setProgressVisible(false);
    c.view.setPromptVisible(false);
    c.view.setEscapeHintVisible(false);
    if (withFxuHint)
        c.view.setFxuHintVisible(false);
}
} // namespace

class TestConsoleView : public QObject {
    Q_OBJECT

private slots:
    void stateChangesOnStandardError_data();
    void stateChangesOnStandardError();
    void liveCountIsRedrawnAtMostEveryInterval();
    void errorsAndWindowLinesStandAboveTheStatusLine();
    void keepsTheLinesAsBytes();
    void escapePollAsksTheStopRequests();
    void blockFilesGoToTheGivenBase();
    void escapeKeyInTerminalInput_data();
    void escapeKeyInTerminalInput();
};

void TestConsoleView::stateChangesOnStandardError_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<bool>("fxu");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray start = kStart.toUtf8(), running = kRunning.toUtf8();
    const QByteArray hint = "Nach Datentransfer Taste ESC dr\xc3\xbc" "cken !\n";
    const QByteArray fxu = "FXU-ST COM-Confuguration: baudrate=1200 / data,stopbits=7,2 /  c:00 / L:00 / c.LF / .Pc \n";
    const QByteArray cl = "\r\033[K";

    QTest::newRow("log") << false << false << QByteArray(start + "\n" + hint + running + "\n");
    QTest::newRow("log, FXU-ST") << false << true << QByteArray(start + "\n" + hint + fxu + running + "\n");
    // The count is not redrawn for lines within one interval; the status line is
    // wiped at the end, so the terminal is left clean for the summary.
    QTest::newRow("terminal") << true << false
                              << QByteArray(cl + start + "  0 Zeilen" + cl + hint + cl + start + "  0 Zeilen" + cl
                                            + running + "  0 Zeilen" + cl);
    QTest::newRow("terminal, FXU-ST")
        << true << true
        << QByteArray(cl + start + "  0 Zeilen" + cl + hint + cl + start + "  0 Zeilen" + cl + fxu + cl + start
                      + "  0 Zeilen" + cl + running + "  0 Zeilen" + cl);
}

void TestConsoleView::stateChangesOnStandardError()
{
    QFETCH(bool, terminal);
    QFETCH(bool, fxu);
    Console c(terminal);
    playPromptedTransfer(c, fxu);
    QFETCH(QByteArray, expected);
    QCOMPARE(c.written, expected);
    QCOMPARE(c.view.listLines().size(), 3);
}

void TestConsoleView::liveCountIsRedrawnAtMostEveryInterval()
{
    Console c(true);
    c.view.setPrompt(kRunning);
    c.view.setPromptVisible(true);
    c.view.clearList();
    c.written.clear();

    c.now += 10;
    for (int i = 0; i < 50; ++i)
        c.view.appendLine("1.0");
    c.view.delay(1); // after a wait the next event service is due at once
    c.view.serviceEvents();
    QCOMPARE(c.written, QByteArray()); // within the interval: nothing drawn

    c.now += ConsoleView::redrawIntervalMs;
    c.view.appendLine("1.0");
    QCOMPARE(c.written, QByteArray()); // a line alone draws nothing, it reads no clock
    c.view.delay(1);
    c.view.serviceEvents(); // the first event service after the interval draws
    QCOMPARE(c.written, "\r\033[K" + kRunning.toUtf8() + "  51 Zeilen");

    c.written.clear();
    c.view.appendLine("1.0");
    c.now += ConsoleView::redrawIntervalMs;
    c.view.waitForActivity(0); // the last count shows also when no further line comes
    QCOMPARE(c.written, "\r\033[K" + kRunning.toUtf8() + "  52 Zeilen");

    c.written.clear();
    c.now += 5 * ConsoleView::redrawIntervalMs;
    c.view.serviceEvents(); // nothing new: nothing drawn
    QCOMPARE(c.written, QByteArray());
}

void TestConsoleView::errorsAndWindowLinesStandAboveTheStatusLine()
{
    Console c(true);
    c.view.setPrompt(kRunning);
    c.view.setPromptVisible(true);
    c.view.appendLine("A");
    c.written.clear();
    c.view.showError(QStringLiteral("Die Verbindung zu /dev/ttyUSB0 ist abgerissen."));
    QCOMPARE(c.written, QByteArray("\r\033[KDie Verbindung zu /dev/ttyUSB0 ist abgerissen.\n\r\033[K") +
                            kRunning.toUtf8() + "  1 Zeile");

    Console log(false);
    log.view.printOnWindow(QStringLiteral(" Gewählte Schnittstelle ist bereits belegt ! ! ! "));
    QCOMPARE(log.written, QStringLiteral(" Gewählte Schnittstelle ist bereits belegt ! ! ! \n").toUtf8());
    log.view.endStatusLine(); // no status line on a log: nothing to end
    QCOMPARE(log.written, QStringLiteral(" Gewählte Schnittstelle ist bereits belegt ! ! ! \n").toUtf8());
}

void TestConsoleView::keepsTheLinesAsBytes()
{
    Console c(false);
    c.view.appendLine("old");
    c.view.clearList();
    const QList<QByteArray> lines{QByteArray("\xb5m 12,5"), QByteArray("\nB\r\nC"), QByteArray(1, '\0'), QByteArray()};
    for (const QByteArray &line : lines)
        c.view.appendLine(line);
    QCOMPARE(c.view.listLines(), lines);
    QCOMPARE(c.written, QByteArray()); // lines are data, not messages
}

void TestConsoleView::escapePollAsksTheStopRequests()
{
    Console c(false);
    QVERIFY(!c.view.escapePressed());
    c.stops = 1;
    QVERIFY(c.view.escapePressed());
    QVERIFY(!c.view.escapePressed()); // consumed
}

void TestConsoleView::blockFilesGoToTheGivenBase()
{
    Console none(false);
    QCOMPARE(none.view.chooseBlockFilePath("Messdatenfile (*.mes)", "/prog/mes"), std::optional<QString>());
    Console given(false, QStringLiteral("/data/Probe.mes"));
    QCOMPARE(given.view.chooseBlockFilePath("Messdatenfile (*.mes)", "/prog/mes"),
             std::optional<QString>(QStringLiteral("/data/Probe.mes")));
}

void TestConsoleView::escapeKeyInTerminalInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << QByteArray("\x1b") << true;
    QTest::newRow("Escape after typing") << QByteArray("ab\x1b") << true;
    QTest::newRow("Escape twice") << QByteArray("\x1b\x1b") << true;
    QTest::newRow("Escape, then a letter") << QByteArray("\x1bx") << true;
    QTest::newRow("arrow key") << QByteArray("\x1b[A") << false;
    QTest::newRow("F1 key") << QByteArray("\x1bOP") << false;
    QTest::newRow("arrow, then Escape") << QByteArray("\x1b[B\x1b") << true;
    QTest::newRow("letters") << QByteArray("q\n") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestConsoleView::escapeKeyInTerminalInput()
{
    QFETCH(QByteArray, bytes);
    QTEST(holdsEscapeKey(bytes), "escape");
}

QTEST_GUILESS_MAIN(TestConsoleView)
#include "test_console_view.moc"
