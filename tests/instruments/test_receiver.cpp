// The line receiver against a scripted serial control: how chunks become lines,
// what ends reception, the progress bar's wrap, and the idle passes.

#include "instruments/receiver.h"
#include "instruments/session.h"
#include "recording_doubles.h"

#include <QtTest>

using namespace kalvento;
using namespace kalvento::test;

namespace {

// Each byte a chunk of its own.
QList<QByteArray> bytewise(const QByteArray &bytes)
{
    QList<QByteArray> chunks;
    for (char c : bytes)
        chunks << QByteArray(1, c);
    return chunks;
}

struct Run {
    QList<QByteArray> lines;
    QString prompt;
    int reads = 0;
    QStringList log;
    int progressValue = 0;
};

enum class Reads { Chunks, Ready };

// Reads::Chunks: every Input returns one chunk, as the control of the line rule
// is described; Reads::Ready: the control holds each chunk's characters ready and
// the loop takes them in runs, as every transfer on a real port does.
Run receive(const Script &script, const QByteArray &lineEnd, int lineEndLen, int progressMax = 300,
            FirstLine firstLine = FirstLine::Entry, Reads reads = Reads::Chunks)
{
    Bench b(script);
    b.comm.exposeReady = reads == Reads::Ready;
    b.shared.LineEnd = lineEnd;
    b.shared.LineEndLen = lineEndLen;
    b.view.progressMax = progressMax;
    b.view.prompt = kPromptStart;
    ReceiveRecords(b.comm, b.view, b.shared, firstLine);
    Run r{b.view.list, b.view.prompt, 0, b.log, b.view.progressVal};
    for (const QString &e : b.log)
        if (e.startsWith(QLatin1String("Input?")))
            ++r.reads;
    return r;
}

} // namespace

class TestReceiver : public QObject {
    Q_OBJECT
private slots:
    void chunksBecomeLines_data();
    void chunksBecomeLines();
    void leavesWindowAndPortAsPromised();
    void idlePassesWaitInsteadOfSpinning();
    void wrapKeepsUnreadCharacters_data();
    void wrapKeepsUnreadCharacters();
    void appendReceived_data();
    void appendReceived();
    void runsTakeWhatSingleBytesWould_data();
    void runsTakeWhatSingleBytesWould();
    void lineEndOfTheStartMark_data();
    void lineEndOfTheStartMark();
};

void TestReceiver::chunksBecomeLines_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<int>("lineEndLen");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<int>("reads");
    QTest::addColumn<bool>("dataSeen");
    // The same chunks held ready by the control: a line ends at its terminator, so
    // what one read brings after it begins the next line.
    QTest::addColumn<QList<QByteArray>>("readyLines");

    const QByteArray crlf = "\r\n";
    using L = QList<QByteArray>;

    QTest::newRow("AB, C, CR LF in three reads")
        << steps({arrive({"AB"}), arrive({"C"}), arrive({"\r\n"})}) << crlf << 2 << L{"ABC"} << 3 << true << L{"ABC"};
    QTest::newRow("ABC CR LF in one read")
        << steps({arrive({"ABC\r\n"})}) << crlf << 2 << L{"ABC"} << 1 << true << L{"ABC"};
    QTest::newRow("A CR LF B CR LF in one read keeps the inner terminator")
        << steps({arrive({"A\r\nB\r\n"})}) << crlf << 2 << L{"A\r\nB"} << 1 << true << L{"A", "B"};
    QTest::newRow("A CR LF BC in one read cuts from the end and loses BC")
        << steps({arrive({"A\r\nBC"}), arrive({"D\r\n"})}) << crlf << 2 << L{"A\r\n", "D"} << 2 << true << L{"A", "BCD"};
    QTest::newRow("127 inside a line stays")
        << steps({arrive({"A"}), arrive({"\x7f" "B\r\n"}), arrive({"C\r\n"})}) << crlf << 2 << L{"A\x7f" "B", "C"} << 3 << true << L{"A\x7f" "B", "C"};
    QTest::newRow("noise before a terminator alone leaves an empty line")
        << steps({arrive({"\xff\r\n"}), arrive({"C\r\n"})}) << crlf << 2 << L{"", "C"} << 2 << true << L{"", "C"};
    QTest::newRow("byte of 128 or more after the first stays, byte for byte")
        << steps({arrive({"5\xb5m\r\n"})}) << crlf << 2 << L{"5\xb5m"} << 1 << true << L{"5\xb5m"};
    // one byte per read, as the serial control delivers them
    QTest::newRow("units in 8-bit bytes kept, noise at a line's start dropped, byte by byte")
        << steps({arrive(bytewise("12.5 \xb5m\r\n\xff\x7f" "7.0\r\n20.1 \xb0" "C\r\n\x80\xb5\r\n"))}) << crlf << 2
        << L{"12.5 \xb5m", "7.0", "20.1 \xb0" "C", ""} << 29 << true << L{"12.5 \xb5m", "7.0", "20.1 \xb0" "C", ""};
    QTest::newRow("unit right before a CR terminator")
        << steps({arrive(bytewise("3\xe6\r\xe6\r"))}) << QByteArray("\r") << 1 << L{"3\xe6", ""} << 5 << true << L{"3\xe6", ""};
    QTest::newRow("empty chunk changes nothing")
        << steps({arrive({"A"}), eventIs(2), arrive({"\r\n"})}) << crlf << 2 << L{"A"} << 3 << true << L{"A"};
    QTest::newRow("End inside Ende ends after the line")
        << steps({arrive({"Ende\r\n", "B\r\n"})}) << crlf << 2 << L{"Ende"} << 1 << true << L{"Ende"};
    QTest::newRow("end in lower case does not end")
        << steps({arrive({"ende\r\n", "B\r\n"})}) << crlf << 2 << L{"ende", "B"} << 2 << true << L{"ende", "B"};
    QTest::newRow("End after the terminator in the same read counts")
        << steps({arrive({"A\r\nEnd", "B\r\n"})}) << crlf << 2 << L{"A\r\nE"} << 1 << true << L{"A", "EndB"};
    QTest::newRow("end-of-file event right after a line ends")
        << steps({eventAfterRead(7, {"A\r\n", "B\r\n"})}) << crlf << 2 << L{"A"} << 1 << true << L{"A", "B"};
    QTest::newRow("end-of-file event at the start of a pass reads nothing")
        << steps({eventIs(7, {"A\r\n"}), escape()}) << crlf << 2 << L{} << 0 << false << L{"A"};
    QTest::newRow("reading goes on once characters are reported again")
        << steps({eventIs(7, {"A\r\n"}), eventIs(2)}) << crlf << 2 << L{"A"} << 1 << true << L{"A"};
    QTest::newRow("Escape before any data")
        << steps({escape()}) << crlf << 2 << L{} << 0 << false << L{};
    QTest::newRow("Escape ends in the middle of a line; the part is not a line")
        << steps({arrive({"A\r\n"}), arrive({"B"}), escape()}) << crlf << 2 << L{"A"} << 2 << true << L{"A"};
    QTest::newRow("CR terminator, CR LF lines: later entries begin with LF")
        << steps({arrive({"1.5\r"}), arrive({"\n"}), arrive({"2.5\r"}), arrive({"\n"}), arrive({"3\r"})})
        << QByteArray("\r") << 1 << L{"1.5", "\n2.5", "\n3"} << 5 << true << L{"1.5", "\n2.5", "\n3"};
    QTest::newRow("empty line")
        << steps({arrive({"\r\n"})}) << crlf << 2 << L{""} << 1 << true << L{""};
}

void TestReceiver::chunksBecomeLines()
{
    QFETCH(Script, script);
    QFETCH(QByteArray, lineEnd);
    QFETCH(int, lineEndLen);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(int, reads);
    QFETCH(bool, dataSeen);
    QFETCH(QList<QByteArray>, readyLines);

    const Run r = receive(script, lineEnd, lineEndLen);
    QCOMPARE(r.lines, lines);
    QCOMPARE(r.reads, reads);
    QCOMPARE(r.prompt, dataSeen ? kPromptRunning : kPromptStart);
    QCOMPARE(r.progressValue, int(lines.size()));

    const Run ready = receive(script, lineEnd, lineEndLen, 300, FirstLine::Entry, Reads::Ready);
    QCOMPARE(ready.lines, readyLines);
    QCOMPARE(ready.prompt, readyLines.isEmpty() ? kPromptStart : kPromptRunning);
    QCOMPARE(ready.progressValue, int(readyLines.size()));
}

void TestReceiver::leavesWindowAndPortAsPromised()
{
    Bench b(steps({arrive({"A\r\n", "B"})}));
    b.shared.LineEnd = "\r\n";
    b.shared.LineEndLen = 2;
    b.view.progressMax = 300;
    b.view.prompt = kPromptStart;
    b.comm.open = true;
    ReceiveRecords(b.comm, b.view, b.shared);

    QVERIFY(b.view.progressVisible);
    QVERIFY(!b.view.escapeHintVisible);
    QVERIFY(b.comm.open);
    QVERIFY(b.comm.rx.isEmpty()); // the unread "B" went with the receive buffer
    QCOMPARE(b.log.mid(b.log.size() - 3),
             QStringList({"WarnText1.Visible = false", "InBufferCount = 0", "OutBufferCount = 0"}));
    QCOMPARE(b.log.first(), QStringLiteral("Datenscroll1.Visible = true"));
    QCOMPARE(b.log.count(QStringLiteral("InBufferCount = 0")), 1);
}

// Same passes in the same order; a pass that read nothing sleeps until activity.
void TestReceiver::idlePassesWaitInsteadOfSpinning()
{
    const Run r = receive(steps({nothing(), arrive({"A"}), nothing(), arrive({"\r\n"}), escape()}),
                          "\r\n", 2);
    const QStringList expected = {
        "Datenscroll1.Visible = true",
        // nothing reported yet
        "Escape? no", "DoEvents", "CommEvent? 0", "waitForActivity -1",
        // first data
        "Escape? no", "DoEvents", "CommEvent? 2", "WarnText2.Text = " + kPromptRunning, "WarnText1.Visible = true",
        "Input? 'A'",
        // characters reported, none waiting
        "Escape? no", "DoEvents", "CommEvent? 2", "Input? ''", "waitForActivity -1",
        // the terminator
        "Escape? no", "DoEvents", "CommEvent? 2", "Input? '<CR><LF>'", "stat1.AddItem 'A'", "Datenscroll1.Value = 1",
        "CommEvent? 2",
        "Escape? yes",
        "WarnText1.Visible = false", "InBufferCount = 0", "OutBufferCount = 0",
    };
    QCOMPARE(r.log, expected);
}

void TestReceiver::wrapKeepsUnreadCharacters_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("lineCount");
    QTest::newRow("maximum 50") << 50 << 50;
    QTest::newRow("maximum 100") << 100 << 100;
    QTest::newRow("maximum 300") << 300 << 300;
    QTest::newRow("maximum 50, wrapping twice") << 50 << 100;
}

void TestReceiver::wrapKeepsUnreadCharacters()
{
    QFETCH(int, maximum);
    QFETCH(int, lineCount);

    // the line that fills the bar arrives together with the next one
    Script script;
    QList<QByteArray> expected;
    for (int i = 1; i <= lineCount; ++i) {
        const QByteArray line = "L" + QByteArray::number(i);
        expected << line;
        if (i < lineCount)
            script.steps << arrive({line + "\r\n"});
        else
            script.steps << arrive({line + "\r\n", "next\r\n"});
    }
    expected << "next";

    for (const Reads reads : {Reads::Chunks, Reads::Ready}) {
        const Run r = receive(script, "\r\n", 2, maximum, FirstLine::Entry, reads);
        QCOMPARE(r.lines, expected);
        QCOMPARE(r.progressValue, 1);
        // each wrap comes right after the line that fills the bar: L50, then L100, ...
        qsizetype from = 0;
        for (int wrapAt = maximum; wrapAt <= lineCount; wrapAt += maximum) {
            const qsizetype at = r.log.indexOf(QStringLiteral("stat1.AddItem 'L%1'").arg(wrapAt), from);
            QVERIFY2(at > 0, qPrintable(QStringLiteral("line L%1").arg(wrapAt)));
            QCOMPARE(r.log.at(at + 1), QStringLiteral("Datenscroll1.Value = %1").arg(maximum));
            QCOMPARE(r.log.at(at + 3), QStringLiteral("Datenscroll1.Value = 0"));
            from = at + 1;
        }
        QCOMPARE(r.log.count(QStringLiteral("Datenscroll1.Value = 0")), lineCount / maximum);
        // the receive buffer is emptied only when reception ends
        QCOMPARE(r.log.count(QStringLiteral("InBufferCount = 0")), 1);
    }
}

void TestReceiver::appendReceived_data()
{
    QTest::addColumn<QByteArray>("pending");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("empty chunk") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("NUL begins a line") << QByteArray() << QByteArray(1, '\0') << QByteArray(1, '\0');
    QTest::newRow("126 ~ begins a line") << QByteArray() << QByteArray("~") << QByteArray("~");
    QTest::newRow("127 at a line's start") << QByteArray() << QByteArray("\x7f") << QByteArray();
    QTest::newRow("128 at a line's start") << QByteArray() << QByteArray("\x80") << QByteArray();
    QTest::newRow("noise run, then text") << QByteArray() << QByteArray("\xff\x7f\xb5" "abc\xb5") << QByteArray("abc\xb5");
    QTest::newRow("127 inside a line") << QByteArray("a") << QByteArray("\x7f") << QByteArray("a\x7f");
    QTest::newRow("255 inside a line") << QByteArray("12.5 ") << QByteArray("\xff\xb5m") << QByteArray("12.5 \xff\xb5m");
}

void TestReceiver::appendReceived()
{
    QFETCH(QByteArray, pending);
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArray, after);
    const qsizetype before = pending.size();
    QCOMPARE(kalvento::appendReceived(pending, chunk), after.size() - before);
    QCOMPARE(pending, after);
}

void TestReceiver::runsTakeWhatSingleBytesWould_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<QList<QByteArray>>("lines"); // each with its terminator
    QTest::addColumn<QByteArray>("rest");         // pending at the end
    using L = QList<QByteArray>;
    const QByteArray crlf = "\r\n";
    QTest::newRow("units and noise, CR LF") << QByteArray("12.5 \xb5m\r\n\xff\x7f" "7.0\r\n\x80\xb5\r\n\r\n") << crlf
                                            << L{"12.5 \xb5m\r\n", "7.0\r\n", "\r\n", "\r\n"} << QByteArray();
    QTest::newRow("CR LF lines, CR terminator") << QByteArray("1.5\r\n2.5\r\n\r\r3") << QByteArray("\r")
                                                << L{"1.5\r", "\n2.5\r", "\n\r", "\r"} << QByteArray("3");
    QTest::newRow("LF and CR that make no terminator") << QByteArray("a\n\r\nb\r\r\nc\n\n\r\n") << crlf
                                                       << L{"a\n\r\n", "b\r\r\n", "c\n\n\r\n"} << QByteArray();
    QTest::newRow("LF CR terminator") << QByteArray("x\r\n\ry\n\n\r\xb5") << QByteArray("\n\r")
                                      << L{"x\r\n\r", "y\n\n\r"} << QByteArray();
    QTest::newRow("three-character terminator") << QByteArray("A$e$$e$e$B$$e$") << QByteArray("$e$")
                                                << L{"A$e$", "$e$", "e$B$$e$"} << QByteArray();
    QTest::newRow("noise only") << QByteArray("\xff\xfe\x7f\x80") << crlf << L{} << QByteArray();
    QTest::newRow("a long line") << QByteArray(10000, 'x') + crlf + "\xb5" + crlf << crlf
                                 << L{QByteArray(10000, 'x') + crlf, crlf} << QByteArray();
    QTest::newRow("a line not ended") << QByteArray("\x80" "12\xb5" "\r") << crlf << L{} << QByteArray("12\xb5\r");
}

void TestReceiver::runsTakeWhatSingleBytesWould()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, lineEnd);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, rest);
    // one character a pass, as the line rule is written
    QList<QByteArray> single;
    QByteArray singleRest;
    for (char c : stream) {
        if (kalvento::appendByte(singleRest, c) && singleRest.endsWith(lineEnd))
            single << std::exchange(singleRest, QByteArray());
    }
    QCOMPARE(single, lines);
    QCOMPARE(singleRest, rest);
    // the same bytes as they come in reads of every size, each read taken in runs
    const QList<QByteArray> &expected = lines;
    const QByteArray &expectedRest = rest;
    for (const qsizetype readSize : {1, 2, 3, 5, 16, 4096}) {
        QList<QByteArray> lines;
        QByteArray pending;
        for (qsizetype at = 0; at < stream.size(); at += readSize) {
            QByteArrayView ready = QByteArrayView(stream).sliced(at, std::min(readSize, stream.size() - at));
            while (!ready.isEmpty()) {
                const TakenRun run = takeUntilLineEnd(ready, pending, lineEnd);
                QVERIFY(run.count > 0);
                if (run.lineEnded) {
                    lines << run.line.toByteArray();
                    pending.truncate(0);
                } else {
                    QVERIFY(run.count == ready.size()); // a run stops early only at a terminator
                }
                ready = ready.sliced(run.count);
            }
        }
        QCOMPARE(lines, expected);
        QCOMPARE(pending, expectedRest);
    }
}

void TestReceiver::lineEndOfTheStartMark_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<QList<QByteArray>>("lines");
    using L = QList<QByteArray>;
    const int afterMark = int(FirstLine::AfterStartMark);
    const int entry = int(FirstLine::Entry);
    QTest::newRow("CR LF right after the mark is no entry")
        << steps({arrive(bytewise("\r\nA\r\n"))}) << afterMark << L{"A"};
    QTest::newRow("only the first empty line belongs to the mark")
        << steps({arrive(bytewise("\r\n\r\nA\r\n\r\n"))}) << afterMark << L{"", "A", ""};
    QTest::newRow("a first line with text is an entry")
        << steps({arrive(bytewise("A\r\n\r\n"))}) << afterMark << L{"A", ""};
    QTest::newRow("noise, then the mark's line end")
        << steps({arrive(bytewise("\xff\r\nA\r\n"))}) << afterMark << L{"A"};
    QTest::newRow("without a mark an empty first line is an entry")
        << steps({arrive(bytewise("\r\nA\r\n"))}) << entry << L{"", "A"};
}

// "$s$" CR LF: the empty line that follows the mark at once is the mark's.
void TestReceiver::lineEndOfTheStartMark()
{
    QFETCH(Script, script);
    QFETCH(int, firstLine);
    QFETCH(QList<QByteArray>, lines);
    const Run r = receive(script, "\r\n", 2, 300, FirstLine(firstLine));
    QCOMPARE(r.lines, lines);
    QCOMPARE(r.progressValue, int(lines.size()));
}

QTEST_GUILESS_MAIN(TestReceiver)
#include "test_receiver.moc"
