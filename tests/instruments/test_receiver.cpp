// The line receiver against a scripted serial control: how chunks become lines,
// what ends reception, the progress bar's wrap, and the idle passes.

#include "instruments/receiver.h"
#include "instruments/session.h"
#include "recording_doubles.h"

#include <QtTest>

using namespace kalvento;
using namespace kalvento::test;

namespace {

struct Run {
    QList<QByteArray> lines;
    QString prompt;
    int reads = 0;
    QStringList log;
    int progressValue = 0;
};

Run receive(const Script &script, const QByteArray &lineEnd, int lineEndLen, int progressMax = 300)
{
    Bench b(script);
    b.shared.LineEnd = lineEnd;
    b.shared.LineEndLen = lineEndLen;
    b.view.progressMax = progressMax;
    b.view.prompt = kPromptStart;
    ReceiveRecords(b.comm, b.view, b.shared);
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
    void keepsChunk_data();
    void keepsChunk();
};

void TestReceiver::chunksBecomeLines_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<int>("lineEndLen");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<int>("reads");
    QTest::addColumn<bool>("dataSeen");

    const QByteArray crlf = "\r\n";
    using L = QList<QByteArray>;

    QTest::newRow("AB, C, CR LF in three reads")
        << steps({arrive({"AB"}), arrive({"C"}), arrive({"\r\n"})}) << crlf << 2 << L{"ABC"} << 3 << true;
    QTest::newRow("ABC CR LF in one read")
        << steps({arrive({"ABC\r\n"})}) << crlf << 2 << L{"ABC"} << 1 << true;
    QTest::newRow("A CR LF B CR LF in one read keeps the inner terminator")
        << steps({arrive({"A\r\nB\r\n"})}) << crlf << 2 << L{"A\r\nB"} << 1 << true;
    QTest::newRow("A CR LF BC in one read cuts from the end and loses BC")
        << steps({arrive({"A\r\nBC"}), arrive({"D\r\n"})}) << crlf << 2 << L{"A\r\n", "D"} << 2 << true;
    QTest::newRow("chunk beginning with 127 is dropped, terminator and all")
        << steps({arrive({"A"}), arrive({"\x7f" "B\r\n"}), arrive({"C\r\n"})}) << crlf << 2 << L{"AC"} << 3 << true;
    QTest::newRow("chunk beginning with 255 is dropped, terminator and all")
        << steps({arrive({"\xff\r\n"}), arrive({"C\r\n"})}) << crlf << 2 << L{"C"} << 2 << true;
    QTest::newRow("byte of 128 or more after the first stays, byte for byte")
        << steps({arrive({"5\xb5m\r\n"})}) << crlf << 2 << L{"5\xb5m"} << 1 << true;
    QTest::newRow("empty chunk changes nothing")
        << steps({arrive({"A"}), eventIs(2), arrive({"\r\n"})}) << crlf << 2 << L{"A"} << 3 << true;
    QTest::newRow("End inside Ende ends after the line")
        << steps({arrive({"Ende\r\n", "B\r\n"})}) << crlf << 2 << L{"Ende"} << 1 << true;
    QTest::newRow("end in lower case does not end")
        << steps({arrive({"ende\r\n", "B\r\n"})}) << crlf << 2 << L{"ende", "B"} << 2 << true;
    QTest::newRow("End after the terminator in the same read counts")
        << steps({arrive({"A\r\nEnd", "B\r\n"})}) << crlf << 2 << L{"A\r\nE"} << 1 << true;
    QTest::newRow("end-of-file event right after a line ends")
        << steps({eventAfterRead(7, {"A\r\n", "B\r\n"})}) << crlf << 2 << L{"A"} << 1 << true;
    QTest::newRow("end-of-file event at the start of a pass reads nothing")
        << steps({eventIs(7, {"A\r\n"}), escape()}) << crlf << 2 << L{} << 0 << false;
    QTest::newRow("reading goes on once characters are reported again")
        << steps({eventIs(7, {"A\r\n"}), eventIs(2)}) << crlf << 2 << L{"A"} << 1 << true;
    QTest::newRow("Escape before any data")
        << steps({escape()}) << crlf << 2 << L{} << 0 << false;
    QTest::newRow("Escape ends in the middle of a line; the part is not a line")
        << steps({arrive({"A\r\n"}), arrive({"B"}), escape()}) << crlf << 2 << L{"A"} << 2 << true;
    QTest::newRow("CR terminator, CR LF lines: later entries begin with LF")
        << steps({arrive({"1.5\r"}), arrive({"\n"}), arrive({"2.5\r"}), arrive({"\n"}), arrive({"3\r"})})
        << QByteArray("\r") << 1 << L{"1.5", "\n2.5", "\n3"} << 5 << true;
    QTest::newRow("empty line")
        << steps({arrive({"\r\n"})}) << crlf << 2 << L{""} << 1 << true;
}

void TestReceiver::chunksBecomeLines()
{
    QFETCH(Script, script);
    QFETCH(QByteArray, lineEnd);
    QFETCH(int, lineEndLen);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(int, reads);
    QFETCH(bool, dataSeen);

    const Run r = receive(script, lineEnd, lineEndLen);
    QCOMPARE(r.lines, lines);
    QCOMPARE(r.reads, reads);
    QCOMPARE(r.prompt, dataSeen ? kPromptRunning : kPromptStart);
    QCOMPARE(r.progressValue, int(lines.size()));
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
        "Escape? no", "DoEvents", "CommEvent? 0", "waitForActivity 10",
        // first data
        "Escape? no", "DoEvents", "CommEvent? 2", "WarnText2.Text = " + kPromptRunning, "WarnText1.Visible = true",
        "Input? 'A'",
        // characters reported, none waiting
        "Escape? no", "DoEvents", "CommEvent? 2", "Input? ''", "waitForActivity 10",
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

    const Run r = receive(script, "\r\n", 2, maximum);
    QCOMPARE(r.lines, expected);
    QCOMPARE(r.progressValue, 1);
    for (int wrapAt = maximum; wrapAt <= lineCount; wrapAt += maximum) {
        const int at = r.log.indexOf(QStringLiteral("Datenscroll1.Value = %1").arg(maximum));
        QVERIFY(at > 0);
        QCOMPARE(r.log.at(at + 2), QStringLiteral("Datenscroll1.Value = 0"));
    }
    QCOMPARE(r.log.count(QStringLiteral("Datenscroll1.Value = 0")), lineCount / maximum);
    // the receive buffer is emptied only when reception ends
    QCOMPARE(r.log.count(QStringLiteral("InBufferCount = 0")), 1);
}

void TestReceiver::keepsChunk_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("kept");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("NUL") << QByteArray(1, '\0') << true;
    QTest::newRow("126 ~") << QByteArray("~") << true;
    QTest::newRow("127 DEL") << QByteArray("\x7f") << false;
    QTest::newRow("128") << QByteArray("\x80") << false;
    QTest::newRow("255 then text") << QByteArray("\xff" "abc") << false;
    QTest::newRow("text then 255") << QByteArray("a\xff") << true;
}

void TestReceiver::keepsChunk()
{
    QFETCH(QByteArray, chunk);
    QFETCH(bool, kept);
    QCOMPARE(kalvento::keepsChunk(chunk), kept);
}

QTEST_GUILESS_MAIN(TestReceiver)
#include "test_receiver.moc"
