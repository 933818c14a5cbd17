#include "port/port_file.h"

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

    void writing()
    {
        QCOMPARE(portFileBytes(QStringLiteral("3")), QByteArray(" 3\r\n"));
        QCOMPARE(portFileBytes(QStringLiteral(" 5")), QByteArray(" 5\r\n"));
        QCOMPARE(portFileBytes(QStringLiteral("12")), QByteArray(" 12\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestPortFile)
#include "test_port_file.moc"
