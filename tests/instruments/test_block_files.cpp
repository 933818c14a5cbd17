// Block files written by a block printout transfer, into a temporary folder,
// with the save dialog answered by the test.

#include "instruments/transfer.h"
#include "recording_doubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvento;
using namespace kalvento::test;

namespace {

const QByteArray S(20, '_');

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The start mark (where the instrument sends one), then each line as one read.
Script printoutScript(const QByteArray &printout, bool startMark = true)
{
    Script s;
    if (startMark)
        s.waiting << "$s$";
    for (QByteArray line : printout.split('\n'))
        if (!line.isEmpty())
            s.waiting << line + '\n';
    return s;
}

QByteArray printoutOf(int blocks)
{
    QByteArray out;
    for (int i = 1; i <= blocks; ++i)
        out += "Block " + QByteArray::number(i) + "\r\n" + S + "\r\n";
    return out;
}

struct Run {
    TransferResult result;
    QStringList errors;
    QStringList log;
    Uchtest shared;
};

Run transfer(const QByteArray &printout, std::optional<QString> answer, const QString &programFolder,
             Instrument instrument = Instrument::TemboMaster)
{
    Bench b(printoutScript(printout, instrument != Instrument::OrbaScan));
    b.context.programFolder = programFolder;
    b.view.programFolder = programFolder;
    b.view.blockFileAnswer = answer;
    const TransferResult r = runTransfer(instrument, b.context);
    return {r, b.view.errors, b.log, b.shared};
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TestBlockFiles : public QObject {
    Q_OBJECT
private slots:
    void namesAndBytesFollowTheFixture();
    void numbersFromTenUpAreWrittenInFull();
    void cancelWritesNothingAndSaysNothing();
    void printoutWithoutSeparatorOffersNoDialog();
    void secondPrintoutWithFewerBlocksHoldsNothingOfTheFirst();
    void existingFileIsReplaced();
    void writeFailureKeepsLowerFilesAndReports();
    void moreThanOneHundredBlocksAreAllWritten();
    void dialogOffersTheProgramsMesFolder();
};

void TestBlockFiles::namesAndBytesFollowTheFixture()
{
    QTemporaryDir dir;
    const QByteArray printout = readFile(QFINDTESTDATA("fixtures/printout.txt"));
    const Run r = transfer(printout, dir.filePath("Probe.mes"), dir.path());

    QCOMPARE(r.result, TransferResult::Completed);
    QCOMPARE(r.errors, QStringList());
    QCOMPARE(filesIn(dir.path()), QStringList({"Probe.mes(1).mes", "Probe.mes(2).mes", "Probe.mes(3).mes"}));
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("printout(%1).mes").arg(i);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Probe.mes(%1).mes").arg(i))),
                 readFile(QFINDTESTDATA("fixtures/" + name)));
    }
    QVERIFY(r.shared.DataText.isEmpty());
}

void TestBlockFiles::numbersFromTenUpAreWrittenInFull()
{
    QTemporaryDir dir;
    const Run r = transfer(printoutOf(12), dir.filePath("P"), dir.path());
    QCOMPARE(r.result, TransferResult::Completed);
    QCOMPARE(filesIn(dir.path()).size(), 12);
    QCOMPARE(readFile(dir.filePath("P(10).mes")), "Block 10\r\n" + S + "\r\n\r\n");
    QCOMPARE(readFile(dir.filePath("P(12).mes")), "Block 12\r\n" + S + "\r\n\r\n");
    // one event service per file, after the dialog
    const qsizetype dialog = r.log.indexOf(QRegularExpression("Speichern2 .*"));
    QCOMPARE(r.log.mid(dialog + 1), QStringList(12, QStringLiteral("DoEvents")));
}

void TestBlockFiles::cancelWritesNothingAndSaysNothing()
{
    QTemporaryDir dir;
    const Run r = transfer(printoutOf(2), std::nullopt, dir.path());
    QCOMPARE(r.result, TransferResult::Completed);
    QCOMPARE(r.errors, QStringList());
    QCOMPARE(filesIn(dir.path()), QStringList());
    QVERIFY(r.log.last().startsWith(QLatin1String("Speichern2")));
}

void TestBlockFiles::printoutWithoutSeparatorOffersNoDialog()
{
    QTemporaryDir dir;
    const Run r = transfer("a\r\nb\r\n", dir.filePath("P.mes"), dir.path());
    QCOMPARE(r.result, TransferResult::Completed);
    QVERIFY(r.log.filter(QRegularExpression("^Speichern2")).isEmpty());
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestBlockFiles::secondPrintoutWithFewerBlocksHoldsNothingOfTheFirst()
{
    QTemporaryDir dir;
    QCOMPARE(transfer(printoutOf(3), dir.filePath("Erst.mes"), dir.path()).result, TransferResult::Completed);

    // one store lives as long as the window: the second transfer reuses it
    Bench b(printoutScript("Neu\r\n" + S + "\r\n"));
    b.context.programFolder = dir.path();
    b.view.blockFileAnswer = dir.filePath("Zweit.mes");
    b.shared.BlockCount = 3;
    b.shared.Blocks = {"Block 1 alt", "Block 2 alt", "Block 3 alt"};
    b.shared.BlockIndex = 4;
    QCOMPARE(runTransfer(Instrument::Fx2400, b.context), TransferResult::Completed);

    QCOMPARE(b.shared.BlockCount, 1);
    QCOMPARE(filesIn(dir.path()).filter("Zweit"), QStringList({"Zweit.mes(1).mes"}));
    QCOMPARE(readFile(dir.filePath("Zweit.mes(1).mes")), "Neu\r\n" + S + "\r\n\r\n");
    for (qsizetype i = 1; i < b.shared.Blocks.size(); ++i)
        QVERIFY(b.shared.Blocks.at(i).isEmpty());
}

void TestBlockFiles::existingFileIsReplaced()
{
    QTemporaryDir dir;
    QFile old(dir.filePath("P.mes(1).mes"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();
    QCOMPARE(transfer(printoutOf(1), dir.filePath("P.mes"), dir.path()).result, TransferResult::Completed);
    QCOMPARE(readFile(dir.filePath("P.mes(1).mes")), "Block 1\r\n" + S + "\r\n\r\n");
}

// A folder where block file 2 should go: a real failure, also for root.
void TestBlockFiles::writeFailureKeepsLowerFilesAndReports()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("P.mes(2).mes"));
    const Run r = transfer(printoutOf(3), dir.filePath("P.mes"), dir.path());

    QCOMPARE(r.result, TransferResult::FileFailed);
    QCOMPARE(r.errors.size(), 1);
    QVERIFY2(r.errors.first().contains(dir.filePath("P.mes(2).mes")), qPrintable(r.errors.first()));
    QVERIFY2(r.errors.first().contains(QLatin1String("1 von 3 Blockdateien")), qPrintable(r.errors.first()));
    QCOMPARE(readFile(dir.filePath("P.mes(1).mes")), "Block 1\r\n" + S + "\r\n\r\n");
    // nothing half-written, nothing after the failure
    QCOMPARE(filesIn(dir.path()), QStringList({"P.mes(1).mes", "P.mes(2).mes"}));
    QVERIFY(QFileInfo(dir.filePath("P.mes(2).mes")).isDir());
}

void TestBlockFiles::moreThanOneHundredBlocksAreAllWritten()
{
    QTemporaryDir dir;
    const Run r = transfer(printoutOf(101), dir.filePath("P"), dir.path(), Instrument::OrbaScan);
    QCOMPARE(r.result, TransferResult::Completed);
    QCOMPARE(filesIn(dir.path()).size(), 101);
    QCOMPARE(readFile(dir.filePath("P(101).mes")), "Block 101\r\n" + S + "\r\n\r\n");
}

void TestBlockFiles::dialogOffersTheProgramsMesFolder()
{
    QTemporaryDir dir;
    const Run r = transfer(printoutOf(1), std::nullopt, dir.path());
    QCOMPARE(r.log.filter(QRegularExpression("^Speichern2")),
             QStringList({"Speichern2 'Messdatenfile (*.mes)' '<program>/mes' -> cancel"}));
}

QTEST_GUILESS_MAIN(TestBlockFiles)
#include "test_block_files.moc"
