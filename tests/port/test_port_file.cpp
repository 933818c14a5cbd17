#include "port/port_file.h"
#include "core/file_write.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <sys/stat.h>

#include <QTest>

using namespace kalvento;

class TestPortFile : public QObject {
    Q_OBJECT
private slots:
    void startUpReader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("comPortNr"); // "<none>": the file holds no line
        QTest::newRow("padded with CR LF") << QByteArray(" 3\r\n") << "3";
        QTest::newRow("no line end") << QByteArray("7") << "7";
        QTest::newRow("two lines, first counts") << QByteArray(" 3\r\n 5\r\n") << "3";
        QTest::newRow("number then word") << QByteArray("3 COM\r\n") << "3";
        QTest::newRow("word first") << QByteArray("COM3\r\n") << "0";
        QTest::newRow("two digits") << QByteArray(" 12\r\n") << "12";
        QTest::newRow("negative") << QByteArray("-2\r\n") << "-2";
        QTest::newRow("empty first line") << QByteArray("\r\n 4\r\n") << "0";
        QTest::newRow("empty file") << QByteArray() << "<none>";
        // the number as written, never pushed through an integer
        QTest::newRow("fraction") << QByteArray("3.7\r\n") << "3.7";
        QTest::newRow("1e300") << QByteArray("1e300\r\n") << "1e+300";
        QTest::newRow("20 nines") << QByteArray("99999999999999999999\r\n") << "1e+20";
        QTest::newRow("form feed is no blank") << QByteArray("\x0c" "3\r\n") << "0";
    }
    void startUpReader()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, comPortNr);
        const auto nr = portNumberFromFile(file);
        QCOMPARE(nr.value_or(QStringLiteral("<none>")), comPortNr);
    }

    void dialogReader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("line"); // "<none>": nothing changes
        QTest::newRow("last of two") << QByteArray(" 3\r\n 5\r\n") << QByteArray(" 5");
        QTest::newRow("empty lines skipped") << QByteArray(" 3\r\n\r\n\r\n") << QByteArray(" 3");
        QTest::newRow("blanks count") << QByteArray(" 3\r\n  \r\n") << QByteArray("  ");
        QTest::newRow("unchanged text") << QByteArray("COM7") << QByteArray("COM7");
        QTest::newRow("empty file") << QByteArray() << QByteArray("<none>");
        QTest::newRow("only empty lines") << QByteArray("\r\n\r\n") << QByteArray("<none>");
    }
    void dialogReader()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, line);
        QCOMPARE(lastNonEmptyLine(file).value_or("<none>"), line);
    }

    void writing_data()
    {
        QTest::addColumn<QString>("comPortNr");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("3") << "3" << QByteArray(" 3\r\n");
        QTest::newRow("' 5'") << " 5" << QByteArray(" 5\r\n");
        QTest::newRow("12") << "12" << QByteArray(" 12\r\n");
        QTest::newRow("1e300") << "1e300" << QByteArray(" 1e+300\r\n");
        QTest::newRow("no number") << "x" << QByteArray(" 0\r\n");
        // the sign stands where a positive number has its blank
        QTest::newRow("-2") << "-2" << QByteArray("-2\r\n");
        QTest::newRow("' -12'") << " -12" << QByteArray("-12\r\n");
    }
    void writing()
    {
        QFETCH(QString, comPortNr);
        QFETCH(QByteArray, file);
        QCOMPARE(portFileBytes(comPortNr), file);
    }

    // "Port.txt" of a shared installation, saved by a user without root rights.
    // Where the folder allows it the file is replaced whole by a new one (a
    // temporary file renamed); where it does not, a writable file is rewritten
    // in place; a file the user may not write stays as it was.
    void savedWhereTheFolderForbidsNewFiles_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<QByteArray>("existing"); // null: no file
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<QByteArray>("after");    // null: no file
        QTest::addColumn<bool>("sameFile");       // written in place
        QTest::newRow("writable folder: replaced") << true << QByteArray(" 12\r\n") << true << QByteArray(" 5\r\n") << false;
        QTest::newRow("read-only folder: in place") << false << QByteArray(" 12\r\n") << true << QByteArray(" 5\r\n") << true;
        QTest::newRow("read-only folder and file") << false << QByteArray(" 1\r\n") << false << QByteArray(" 1\r\n") << true;
        QTest::newRow("read-only folder, no file") << false << QByteArray() << false << QByteArray() << false;
    }
    void savedWhereTheFolderForbidsNewFiles()
    {
#ifdef Q_OS_WIN
        QSKIP("folder rights of the POSIX kind: a Windows folder's read-only mark does not forbid new files");
#endif
        KALVENTO_AS_UNPRIVILEGED_USER();
        QFETCH(bool, folderWritable);
        QFETCH(QByteArray, existing);
        QFETCH(bool, fileWritable);
        QFETCH(QByteArray, after);
        QFETCH(bool, sameFile);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = portFilePath(folder.path());
        struct stat before {};
        if (!existing.isNull()) {
            QVERIFY(!writeWholeFile(path, existing));
            QVERIFY(QFile::setPermissions(path, fileWritable ? QFile::ReadOwner | QFile::WriteOwner : QFile::ReadOwner));
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        }
        const auto folderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QVERIFY(QFile::setPermissions(folder.path(), folderWritable ? folderMode : folderMode & ~QFile::WriteOwner));
        auto writableAgain = qScopeGuard([&] { QFile::setPermissions(folder.path(), folderMode); });

        const auto failure = writeWholeFile(path, portFileBytes(QStringLiteral("5")));

        QCOMPARE(!failure, after == " 5\r\n");
        if (failure)
            QVERIFY2(!failure->reason.isEmpty(), "the system's reason");
        QByteArray bytes;
        QCOMPARE(!readWholeFile(path, bytes), !after.isNull());
        QCOMPARE(bytes, after);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 after.isNull() ? QStringList() : QStringList{QStringLiteral("Port.txt")});
        if (!existing.isNull()) {
            struct stat now {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
            QCOMPARE(now.st_ino == before.st_ino, sameFile);
        }
    }
};

QTEST_GUILESS_MAIN(TestPortFile)
#include "test_port_file.moc"
