// A ".mes" file through the file system: what is saved is read back as the same
// entries, byte for byte, on every platform (no line-end translation, byte 26 is
// no end of file, bytes 128-255 and NUL stay as they are).

#include "core/file_write.h"
#include "documents/mes_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvento;

using Entries = QList<QByteArray>;

class TestMesFile : public QObject {
    Q_OBJECT
private slots:
    void savedAndOpened_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("two readings") << Entries{"  12.3 um", "  45.6 um"} << QByteArray("  12.3 um\r\n  45.6 um\r\n\r\n");
        QTest::newRow("byte 26 inside") << Entries{QByteArray("A\x1a" "B")} << QByteArray("A\x1a" "B\r\n\r\n");
        QTest::newRow("byte 26 alone") << Entries{QByteArray("\x1a")} << QByteArray("\x1a\r\n\r\n");
        QTest::newRow("lone LF stays in the line") << Entries{QByteArray("a\nb")} << QByteArray("a\nb\r\n\r\n");
        QTest::newRow("NUL and bytes 128-255") << Entries{QByteArray("\x00\xb5m\xff", 4)}
                                               << QByteArray("\x00\xb5m\xff\r\n\r\n", 8);
        QTest::newRow("empty list") << Entries{} << QByteArray("\r\n");
    }
    void savedAndOpened()
    {
        QFETCH(Entries, entries);
        QFETCH(QByteArray, file);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // a name a Windows code page could not spell: the file system gets it whole
        const QString path = QDir(folder.path()).filePath(QStringLiteral("Prüfung µm Ω.mes"));

        QCOMPARE(writeWholeFile(path, mesFileBytes(entries)), std::nullopt);
        QByteArray onDisk;
        QCOMPARE(readWholeFile(path, onDisk), std::nullopt);
        QCOMPARE(onDisk, file);
        QCOMPARE(parseMesFile(onDisk), entries);
    }
};

QTEST_GUILESS_MAIN(TestMesFile)
#include "test_mes_file.moc"
