#include "core/short_quote.h"
#include "platform/comm_control.h"
#include "platform/serial_settings.h"

#include <QTest>

using namespace kalvento;

class TestSerialSettings : public QObject {
    Q_OBJECT
private slots:
    void wellFormed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        QTest::newRow("block printout") << "38400,n,8,1" << 38400 << int(Parity::None) << 8 << int(StopBits::One);
        QTest::newRow("FXU-ST") << "1200,n,7,2" << 1200 << int(Parity::None) << 7 << int(StopBits::Two);
        QTest::newRow("even") << "9600,e,7,1" << 9600 << int(Parity::Even) << 7 << int(StopBits::One);
        QTest::newRow("odd") << "4800,o,8,1" << 4800 << int(Parity::Odd) << 8 << int(StopBits::One);
        QTest::newRow("mark") << "300,m,5,1.5" << 300 << int(Parity::Mark) << 5 << int(StopBits::OneAndHalf);
        QTest::newRow("space") << "110,s,6,2" << 110 << int(Parity::Space) << 6 << int(StopBits::Two);
        QTest::newRow("upper-case parity") << "9600,N,8,1" << 9600 << int(Parity::None) << 8 << int(StopBits::One);
        QTest::newRow("blanks around fields") << " 9600 , n , 8 , 1 " << 9600 << int(Parity::None) << 8 << int(StopBits::One);
        QTest::newRow("uncommon rate") << "12345,n,8,1" << 12345 << int(Parity::None) << 8 << int(StopBits::One);
    }
    void wellFormed()
    {
        QFETCH(QString, text);
        QFETCH(int, baud);
        QFETCH(int, parity);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        const SerialSettings settings = parseSerialSettings(text);
        QCOMPARE(settings.baudRate, baud);
        QCOMPARE(int(settings.parity), parity);
        QCOMPARE(int(settings.dataBits), dataBits);
        QCOMPARE(int(settings.stopBits), stopBits);
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mentions"); // the message names what is wrong
        QTest::newRow("empty") << "" << "1 statt 4";
        QTest::newRow("three fields") << "9600,n,8" << "3 statt 4";
        QTest::newRow("five fields") << "9600,n,8,1,x" << "5 statt 4";
        QTest::newRow("missing baud") << ",n,8,1" << "Baudrate";
        QTest::newRow("baud zero") << "0,n,8,1" << "Baudrate \"0\"";
        QTest::newRow("baud negative") << "-9600,n,8,1" << "Baudrate \"-9600\"";
        QTest::newRow("baud with sign") << "+9600,n,8,1" << "Baudrate";
        QTest::newRow("baud fraction") << "9600.5,n,8,1" << "Baudrate";
        QTest::newRow("baud beyond 32 bits") << "99999999999,n,8,1" << "Baudrate";
        QTest::newRow("baud word") << "fast,n,8,1" << "Baudrate \"fast\"";
        QTest::newRow("parity x") << "9600,x,8,1" << "Parität \"x\"";
        QTest::newRow("parity word") << "9600,none,8,1" << "Parität \"none\"";
        QTest::newRow("parity missing") << "9600,,8,1" << "Parität \"\"";
        QTest::newRow("data 4") << "9600,n,4,1" << "\"4\" Datenbits";
        QTest::newRow("data 9") << "9600,n,9,1" << "\"9\" Datenbits";
        QTest::newRow("data word") << "9600,n,acht,1" << "\"acht\" Datenbits";
        QTest::newRow("stop 0") << "9600,n,8,0" << "\"0\" Stoppbits";
        QTest::newRow("stop 3") << "9600,n,8,3" << "\"3\" Stoppbits";
        QTest::newRow("stop 1.0") << "9600,n,8,1.0" << "\"1.0\" Stoppbits";
        QTest::newRow("decimal comma splits") << "9600,n,8,1,5" << "5 statt 4";
        QTest::newRow("semicolons") << "9600;n;8;1" << "1 statt 4";
        QTest::newRow("huge parity quoted short")
            << "9600," + QString(100000, u'p') + ",8,1" << "Parität \"" + QString(40, u'p') + "…\"";
    }
    void malformed()
    {
        QFETCH(QString, text);
        QFETCH(QString, mentions);
        try {
            parseSerialSettings(text);
            QFAIL("accepted a malformed text");
        } catch (const SerialError &error) {
            QVERIFY2(error.message().contains(mentions), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("\"%1\"").arg(shortQuote(text))), qPrintable(error.message()));
        }
    }

    void bitsOnTheLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("bits");
        QTest::newRow("8N1") << "9600,n,8,1" << 10.0;
        QTest::newRow("7N2") << "1200,n,7,2" << 10.0;
        QTest::newRow("7E1") << "1200,e,7,1" << 10.0;
        QTest::newRow("8O1.5") << "1200,o,8,1.5" << 11.5;
        QTest::newRow("5N1") << "300,n,5,1" << 7.0;
    }
    void bitsOnTheLine()
    {
        QFETCH(QString, text);
        QFETCH(double, bits);
        QCOMPARE(bitsPerCharacter(parseSerialSettings(text)), bits);
    }
};

QTEST_GUILESS_MAIN(TestSerialSettings)
#include "test_serial_settings.moc"
