// The simulator's pieces without a pty: command recognition, what a transfer
// sends, generated readings, file lines, the command line.

#include "sim/commands.h"
#include "sim/options.h"
#include "sim/playout.h"
#include "sim/readings.h"

#include <QTest>

using namespace kalvento::sim;

Q_DECLARE_METATYPE(QList<QByteArray>)
Q_DECLARE_METATYPE(kalvento::sim::PrintoutStyle)

namespace {

QByteArray joined(const QList<Piece> &pieces)
{
    QByteArray all;
    for (const Piece &piece : pieces)
        all += piece.bytes;
    return all;
}

QString names(const QList<Command> &commands)
{
    QStringList out;
    for (Command command : commands)
        out << QString::fromLatin1(commandText(command));
    return out.join(' ');
}

} // namespace

class TestSimParts : public QObject {
    Q_OBJECT
private slots:
    void commands_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("found");
        QTest::newRow("T4 whole") << QList<QByteArray>{"T4"} << "T4";
        QTest::newRow("T4 split") << QList<QByteArray>{"T", "4"} << "T4";
        QTest::newRow("request byte by byte")
            << QList<QByteArray>{"$", "k", "e", "s", "1", "0", "\n", "\r"} << "$kes10";
        QTest::newRow("three requests in one read")
            << QList<QByteArray>{"$kes10\n\r$kes10\n\r$kes10\n\r"} << "$kes10 $kes10 $kes10";
        QTest::newRow("closing after T4") << QList<QByteArray>{"T4", "$kesa1\n", "\r"} << "T4 $kesa1";
        QTest::newRow("CR LF is not LF CR") << QList<QByteArray>{"$kes10\r\n"} << "";
        QTest::newRow("no terminator yet") << QList<QByteArray>{"$kesa1"} << "";
        QTest::newRow("lower case t4") << QList<QByteArray>{"t4"} << "";
        QTest::newRow("noise around") << QList<QByteArray>{"xxT", "4yy$kes1", "0\n\rzz"} << "T4 $kes10";
        QTest::newRow("long noise then split command")
            << QList<QByteArray>{QByteArray(5000, 'x') + "$ke", "sa1\n\r"} << "$kesa1";
    }
    void commands()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, found);
        CommandScanner scanner;
        QList<Command> all;
        for (const QByteArray &piece : pieces)
            all += scanner.feed(piece);
        QCOMPARE(names(all), found);
    }

    void xonXoff()
    {
        CommandScanner scanner;
        QVERIFY(!scanner.stopped());
        scanner.feed("\x13");
        QVERIFY(scanner.stopped());
        scanner.feed("ab\x11");
        QVERIFY(!scanner.stopped());
        scanner.feed("\x11\x13x");
        QVERIFY(scanner.stopped());
        scanner.reset();
        QVERIFY(!scanner.stopped());
    }

    void playoutBytes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("lines");
        const QStringList none;
        QTest::newRow("CR lines") << "tembo-fn" << none << QByteArray("a\rb\r") << 2;
        QTest::newRow("CR LF lines") << "fxu-st" << none << QByteArray("a\r\nb\r\n") << 2;
        QTest::newRow("start mark first") << "tembo-master" << none << QByteArray("$s$a\r\nb\r\n") << 2;
        QTest::newRow("no start mark instrument-started") << "orba-scan" << none << QByteArray("a\r\nb\r\n") << 2;
        QTest::newRow("End and 26 last") << "luxa-radio" << QStringList{"--end", "--eof"}
                                         << QByteArray("a\r\nb\r\nEnd\r\n\x1a") << 3;
        QTest::newRow("End takes the line end asked for")
            << "tembo-st" << QStringList{"--end", "--line-end", "cr"} << QByteArray("a\rb\rEnd\r") << 3;
        QTest::newRow("junk after every line")
            << "fx-120" << QStringList{"--junk", "1"} << QByteArray("a\r" + junkChunk() + "b\r" + junkChunk()) << 2;
        QTest::newRow("junk after every second line")
            << "fx-120" << QStringList{"--junk", "2"} << QByteArray("a\rb\r" + junkChunk()) << 2;
        QTest::newRow("noise before the first line")
            << "fxu-st" << QStringList{"--noise", "5"} << QByteArray(lineNoise(5) + "a\r\nb\r\n") << 2;
        QTest::newRow("noise before the start mark, the mark's line end")
            << "fx-2400" << QStringList{"--noise", "3", "--mark-line-end"}
            << QByteArray(lineNoise(3) + "$s$\r\na\r\nb\r\n") << 2;
        QTest::newRow("no mark, no line end for it")
            << "orba-scan" << QStringList{"--mark-line-end"} << QByteArray("a\r\nb\r\n") << 2;
    }
    void playoutBytes()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, bytes);
        QFETCH(int, lines);
        const ParsedOptions parsed = parseOptions(QStringList{"kalvento-sim", id} + arguments);
        QVERIFY2(parsed.options, qPrintable(parsed.message));
        const QList<Piece> pieces = playout(*behaviourFor(id), {"a", "b"}, *parsed.options);
        QCOMPARE(joined(pieces), bytes);
        QCOMPARE(lineCount(pieces), lines);
    }

    void junkIsDroppedByTheReceiversFilter()
    {
        const QByteArray junk = junkChunk();
        QVERIFY(!junk.isEmpty());
        for (char c : junk)
            QVERIFY(quint8(c) >= 128);
    }

    // Dropped at a line's start, never a start mark nor XON/XOFF; the same every run.
    void lineNoiseIsHighBytes()
    {
        const QByteArray noise = lineNoise(2000);
        QCOMPARE(noise.size(), 2000);
        QCOMPARE(noise, lineNoise(2000));
        QSet<quint8> seen;
        for (char c : noise) {
            QVERIFY(quint8(c) >= 127);
            seen << quint8(c);
        }
        QVERIFY2(seen.size() > 100, "noise should vary");
        QVERIFY(seen.contains(127) && seen.contains(255));
    }

    void generatedBlockPrintout()
    {
        const QList<QByteArray> lines = generatedReadings(*behaviourFor("tembo-master"), 4, 3);
        QCOMPARE(lines.count(QByteArray(20, '_')), 3);
        QCOMPARE(lines.last(), QByteArray(20, '_'));
        QCOMPARE(lines.first(), QByteArray("Block 1"));
        // Heading, readings, mean, separator.
        QCOMPARE(lines.size(), 3 * (1 + 4 + 1 + 1));
        QCOMPARE(lines, generatedReadings(*behaviourFor("tembo-master"), 4, 3));
    }

    void generatedReadingsCarryTheirUnits_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("coating thickness") << "tembo-st" << QByteArray(" \xb5m");
        QTest::newRow("coating thickness, block printout") << "tembo-master" << QByteArray(" \xb5m");
        QTest::newRow("field strength") << "fx-120" << QByteArray(" kA/m");
        QTest::newRow("field strength, block printout") << "fx-2400" << QByteArray(" mT");
    }
    void generatedReadingsCarryTheirUnits()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, unit);
        const InstrumentBehaviour instrument = *behaviourFor(id);
        const QList<QByteArray> lines = generatedReadings(instrument, 50, 2);
        QCOMPARE(lines.size(), instrument.blockPrintout ? 2 * 53 : 50);
        QSet<QByteArray> values;
        for (const QByteArray &line : lines) {
            // The receiver ends on "End"; no terminator inside; a line begins below 127
            // (above is line noise there); the unit's own bytes are the only 8-bit ones.
            QVERIFY2(!line.contains("End"), line.constData());
            QVERIFY(!line.contains('\r') && !line.contains('\n'));
            QVERIFY(quint8(line.front()) < 127);
            const QByteArray withoutUnit = QByteArray(line).replace(unit, "");
            for (char c : withoutUnit)
                QVERIFY2(c >= ' ' && c < 127, line.constData());
            if (line.startsWith("Mittelwert"))
                QVERIFY2(line.endsWith(unit), line.constData());
            if (!line.startsWith("Block") && !line.startsWith('_') && !line.startsWith("Mittelwert")) {
                QVERIFY2(line.endsWith(unit), line.constData());
                values << line.mid(4);
            }
        }
        QVERIFY2(values.size() > 10, "readings should vary");
    }

    // What real printouts hold beyond plain readings; the default stays as it was.
    void printoutStyles_data()
    {
        QTest::addColumn<PrintoutStyle>("style");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        const QByteArray S(20, '_');
        QTest::newRow("default") << PrintoutStyle{}
                                 << L{"Block 1", "   1      41.4 \xb5m", "   2      41.4 \xb5m", "   3      42.5 \xb5m",
                                      "   4      47.4 \xb5m", "Mittelwert 43.2 \xb5m", S};
        QTest::newRow("comma, invalid, tag, the instrument's figures over what was sent")
            << PrintoutStyle{true, 3, "N1", true, false}
            << L{"Block 1", "   1      41,4 \xb5m  N1", "   2      41,4 \xb5m  N1", "   3       --- \xb5m  N1",
                 "   4      47,4 \xb5m  N1", "n= 3", "Mittelwert 43,40 \xb5m", "s= 3,46 \xb5m", S};
        QTest::newRow("mils") << PrintoutStyle{false, 0, {}, false, true}
                              << L{"Block 1", "   1      1.63 mils", "   2      1.63 mils", "   3      1.67 mils",
                                   "   4      1.87 mils", "Mittelwert 1.70 mils", S};
    }
    void printoutStyles()
    {
        QFETCH(PrintoutStyle, style);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(generatedReadings(*behaviourFor("tembo-master"), 4, 1, style), lines);
    }

    void statisticsWithoutBlocksComeAtTheEnd()
    {
        PrintoutStyle style;
        style.statistics = true;
        const QList<QByteArray> lines = generatedReadings(*behaviourFor("fx-120"), 3, 1, style);
        QCOMPARE(lines.size(), 6);
        QVERIFY2(lines.at(3) == "n= 3" && lines.at(4).startsWith("Mittelwert ") && lines.at(5).startsWith("s= "),
                 lines.join('|').constData());
        // mils are for coating thickness: field strengths keep their unit
        style.mils = true;
        QVERIFY(generatedReadings(*behaviourFor("fx-120"), 1, 1, style).first().endsWith(" kA/m"));
    }

    void noReadings()
    {
        QVERIFY(generatedReadings(*behaviourFor("luxa-radio"), 0, 3).isEmpty());
        QCOMPARE(generatedReadings(*behaviourFor("orba-scan"), 0, 2),
                 (QList<QByteArray>{"Block 1", QByteArray(20, '_'), "Block 2", QByteArray(20, '_')}));
    }

    void fileLineSplitting_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("LF") << QByteArray("a\nb\n") << QList<QByteArray>{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"};
        QTest::newRow("last line open") << QByteArray("a\nb") << QList<QByteArray>{"a", "b"};
        QTest::newRow("empty line kept") << QByteArray("a\n\nb\n") << QList<QByteArray>{"a", "", "b"};
        QTest::newRow("lone CR stays") << QByteArray("a\rb\n") << QList<QByteArray>{"a\rb"};
        QTest::newRow("8-bit bytes stay") << QByteArray("\xb5m\n\xff\n") << QList<QByteArray>{"\xb5m", "\xff"};
        QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
        QTest::newRow("only a newline") << QByteArray("\n") << QList<QByteArray>{""};
    }
    void fileLineSplitting()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(fileLines(bytes), lines);
    }

    void goodOptions()
    {
        const ParsedOptions parsed = parseOptions(
            {"kalvento-sim", "luxa-cable", "--from", "f.txt", "--lines", "7", "--blocks", "2", "--chunk", "3",
             "--pace", "--end", "--eof", "--junk", "4", "--answer-after", "3", "--pause", "0", "--line-end", "CR",
             "--link", "/x/ports/COM2", "--transcript", "t.bin", "--sessions", "5", "--noise", "1500",
             "--mark-line-end", "--unplug-after", "0", "--decimal-comma", "--invalid", "4", "--tag", "NFe",
             "--statistics", "--mils"});
        QVERIFY2(parsed.options, qPrintable(parsed.message));
        const SimOptions &o = *parsed.options;
        QCOMPARE(o.instrument, QString("luxa-cable"));
        QVERIFY(!o.autoMode);
        QCOMPARE(o.fromFile, QString("f.txt"));
        QCOMPARE(o.lines, 7);
        QCOMPARE(o.blocks, 2);
        QCOMPARE(o.chunk, 3);
        QVERIFY(o.pace && o.endLine && o.eofChar);
        QCOMPARE(o.junkEvery, 4);
        QCOMPARE(o.answerAfter, 3);
        QCOMPARE(o.pauseMs, 0);
        QCOMPARE(o.lineEnd, std::optional<QByteArray>("\r"));
        QCOMPARE(o.link, QString("/x/ports/COM2"));
        QCOMPARE(o.transcript, QString("t.bin"));
        QCOMPARE(o.sessions, 5);
        QCOMPARE(o.noise, 1500);
        QVERIFY(o.markLineEnd);
        QCOMPARE(o.unplugAfter, 0);
        QVERIFY(o.style.decimalComma && o.style.statistics && o.style.mils);
        QCOMPARE(o.style.invalidEvery, 4);
        QCOMPARE(o.style.tag, QByteArray("NFe"));
    }

    void defaults()
    {
        const ParsedOptions parsed = parseOptions({"kalvento-sim", "--auto"});
        QVERIFY2(parsed.options, qPrintable(parsed.message));
        const SimOptions &o = *parsed.options;
        QVERIFY(o.autoMode);
        QCOMPARE(o.answerAfter, 1);
        QCOMPARE(o.pauseMs, 1000);
        QCOMPARE(o.chunk, 0);
        QCOMPARE(o.sessions, 0);
        QVERIFY(!o.lineEnd && !o.pace && !o.endLine && !o.eofChar && !o.markLineEnd);
        QCOMPARE(o.noise, 0);
        QCOMPARE(o.unplugAfter, -1);
        QVERIFY(!o.style.decimalComma && !o.style.statistics && !o.style.mils);
        QCOMPARE(o.style.invalidEvery, 0);
        QVERIFY(o.style.tag.isEmpty());
    }

    void badOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("nothing") << QStringList{} << "--auto";
        QTest::newRow("unknown id") << QStringList{"tembo"} << "unknown instrument";
        QTest::newRow("id and auto") << QStringList{"fx-120", "--auto"} << "--auto";
        QTest::newRow("two ids") << QStringList{"fx-120", "fxu-st"} << "one instrument";
        QTest::newRow("negative lines") << QStringList{"fx-120", "--lines", "-1"} << "--lines";
        QTest::newRow("answer after 0") << QStringList{"luxa-cable", "--answer-after", "0"} << "--answer-after";
        QTest::newRow("pause not a number") << QStringList{"fx-120", "--pause", "1s"} << "--pause";
        QTest::newRow("line end lf") << QStringList{"fx-120", "--line-end", "lf"} << "--line-end";
        QTest::newRow("unknown option") << QStringList{"fx-120", "--fast"} << "fast";
        QTest::newRow("missing value") << QStringList{"fx-120", "--chunk"} << "chunk";
        QTest::newRow("negative noise") << QStringList{"fx-120", "--noise", "-3"} << "--noise";
        QTest::newRow("unplug after no number") << QStringList{"fx-120", "--unplug-after", "x"} << "--unplug-after";
        QTest::newRow("invalid every -1") << QStringList{"fx-120", "--invalid", "-1"} << "--invalid";
    }
    void badOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        const ParsedOptions parsed = parseOptions(QStringList{"kalvento-sim"} + arguments);
        QVERIFY(!parsed.options);
        QVERIFY(!parsed.help);
        QVERIFY2(parsed.message.contains(says), qPrintable(parsed.message));
    }

    void help()
    {
        const ParsedOptions parsed = parseOptions({"kalvento-sim", "--help"});
        QVERIFY(parsed.help);
        for (const QString &id : instrumentIds())
            QVERIFY2(parsed.message.contains(id), qPrintable(id));
        for (const char *option : {"--auto", "--from", "--lines", "--blocks", "--chunk", "--pace", "--end", "--eof",
                                   "--junk", "--answer-after", "--pause", "--line-end", "--link", "--transcript",
                                   "--sessions", "--noise", "--mark-line-end", "--unplug-after", "--decimal-comma",
                                   "--invalid", "--tag", "--statistics", "--mils"})
            QVERIFY2(parsed.message.contains(option), option);
    }
};

QTEST_APPLESS_MAIN(TestSimParts)
#include "test_sim_parts.moc"
