// Cutting a block printout into blocks, and the names and bytes of block files.

#include "instruments/block_split.h"

#include <QtTest>

using namespace kalvento;

namespace {
const QByteArray S(20, '_');
QByteArray lines(std::initializer_list<QByteArray> l)
{
    QByteArray out;
    for (const QByteArray &x : l)
        out += x + "\r\n";
    return out;
}
} // namespace

class TestBlockSplit : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void resetEmptiesEverySlot();
    void blockFilePath_data();
    void blockFilePath();
    void blockFileBytes();
};

void TestBlockSplit::split_data()
{
    using L = QList<QByteArray>;
    QTest::addColumn<L>("entries");
    QTest::addColumn<L>("blocks");
    QTest::addColumn<int>("blockCount");
    QTest::addColumn<QByteArray>("rest");

    QTest::newRow("three separators and lines after the last")
        << L{"a", "b", S, "c", S, "d", "e", S, "t1", "t2"}
        << L{lines({"a", "b", S}), lines({"c", S}), lines({"d", "e", S})} << 3 << lines({"t1", "t2"});
    QTest::newRow("two separators in a row: the second is a block of its own")
        << L{"a", S, S} << L{lines({"a", S}), lines({S})} << 2 << QByteArray();
    QTest::newRow("underscores inside longer text")
        << L{"x", "Summe " + S + " Ende"} << L{lines({"x", "Summe " + S + " Ende"})} << 1 << QByteArray();
    QTest::newRow("21 underscores") << L{"x", S + "_"} << L{lines({"x", S + "_"})} << 1 << QByteArray();
    QTest::newRow("19 underscores close nothing") << L{"x", S.left(19)} << L{} << 7 << lines({"x", S.left(19)});
    QTest::newRow("ten and ten on two lines close nothing")
        << L{S.left(10), S.left(10)} << L{} << 7 << lines({S.left(10), S.left(10)});
    QTest::newRow("no separator: no block, the count of before stays") << L{"a", "b"} << L{} << 7 << lines({"a", "b"});
    QTest::newRow("empty list") << L{} << L{} << 7 << QByteArray();
    QTest::newRow("entries keep their bytes, inner CR LF too")
        << L{"5 \xb5m", "a\r\nb", S} << L{lines({"5 \xb5m", "a\r\nb", S})} << 1 << QByteArray();

    L many, manyBlocks;
    for (int i = 1; i <= 101; ++i) {
        many << QByteArray::number(i) << S;
        manyBlocks << lines({QByteArray::number(i), S});
    }
    QTest::newRow("101 blocks: none is dropped") << many << manyBlocks << 101 << QByteArray();
}

void TestBlockSplit::split()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QList<QByteArray>, blocks);
    QFETCH(int, blockCount);
    QFETCH(QByteArray, rest);

    Uchtest shared;
    shared.BlockCount = 7; // left from an earlier printout
    shared.DataText = "stale";
    resetBlocks(shared);
    const QList<QByteArray> before = entries;
    splitIntoBlocks(entries, shared);

    QCOMPARE(entries, before);
    QCOMPARE(shared.BlockCount, blockCount);
    QCOMPARE(shared.BlockIndex, int(blocks.size()) + 1);
    QCOMPARE(shared.DataText, rest);
    QVERIFY(shared.Blocks.size() >= qMax(kBlockSlots, int(blocks.size())));
    QCOMPARE(shared.Blocks.mid(0, blocks.size()), blocks);
    for (qsizetype i = blocks.size(); i < shared.Blocks.size(); ++i)
        QVERIFY(shared.Blocks.at(i).isEmpty());
}

void TestBlockSplit::resetEmptiesEverySlot()
{
    Uchtest shared;
    resetBlocks(shared);
    splitIntoBlocks({"old", S, "old", S}, shared);
    resetBlocks(shared);
    QCOMPARE(shared.BlockIndex, 1);
    QCOMPARE(shared.Blocks, QList<QByteArray>(kBlockSlots));
    splitIntoBlocks({"new", S}, shared);
    QCOMPARE(shared.Blocks.first(), lines({"new", S}));
    QVERIFY(shared.Blocks.at(1).isEmpty());
}

void TestBlockSplit::blockFilePath_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("path");
    QTest::newRow("first") << "/daten/Probe.mes" << 1 << "/daten/Probe.mes(1).mes";
    QTest::newRow("tenth in full") << "/daten/Probe.mes" << 10 << "/daten/Probe.mes(10).mes";
    QTest::newRow("101st") << "/daten/Probe.mes" << 101 << "/daten/Probe.mes(101).mes";
    QTest::newRow("name without extension") << "/daten/Probe" << 2 << "/daten/Probe(2).mes";
}

void TestBlockSplit::blockFilePath()
{
    QFETCH(QString, chosen);
    QFETCH(int, number);
    QFETCH(QString, path);
    QCOMPARE(kalvento::blockFilePath(chosen, number), path);
}

void TestBlockSplit::blockFileBytes()
{
    QCOMPARE(kalvento::blockFileBytes(lines({"a", S})), QByteArray("a\r\n" + S + "\r\n\r\n"));
}

QTEST_GUILESS_MAIN(TestBlockSplit)
#include "test_block_split.moc"
