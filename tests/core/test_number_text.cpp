#include "core/number_text.h"

#include <QTest>

using namespace kalvento;

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void leading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("padded") << QByteArray(" 3") << 3.0;
        QTest::newRow("plain") << QByteArray("7") << 7.0;
        QTest::newRow("number then word") << QByteArray("3 COM") << 3.0;
        QTest::newRow("word first") << QByteArray("COM3") << 0.0;
        QTest::newRow("empty") << QByteArray("") << 0.0;
        QTest::newRow("fraction") << QByteArray("1.5") << 1.5;
        QTest::newRow("negative") << QByteArray("-4") << -4.0;
        QTest::newRow("tab and blanks") << QByteArray(" \t 12x") << 12.0;
        QTest::newRow("blank inside number") << QByteArray("1 2") << 12.0;
        QTest::newRow("exponent") << QByteArray("2e1") << 20.0;
        QTest::newRow("letter e without digits") << QByteArray("2eX") << 2.0;
        QTest::newRow("CR ends it") << QByteArray("5\r\n") << 5.0;
        QTest::newRow("sign only") << QByteArray("-") << 0.0;
        QTest::newRow("form feed is no blank") << QByteArray("\x0c" "3") << 0.0;
        QTest::newRow("huge exponent") << QByteArray("1e300") << 1e300;
        QTest::newRow("beyond double: 0") << QByteArray("1e400") << 0.0;
    }
    void leading()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, value);
        QCOMPARE(leadingNumber(QByteArrayView(text)), value);
    }

    void whole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("padded") << " 5" << true << 5.0;
        QTest::newRow("two digits") << "12" << true << 12.0;
        QTest::newRow("M3") << "M3" << false << 0.0;
        QTest::newRow("x") << "x" << false << 0.0;
        QTest::newRow("00") << "00" << true << 0.0;
        QTest::newRow("-1") << "-1" << true << -1.0;
        QTest::newRow("trailing blank") << "4 " << true << 4.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blanks only") << "  " << false << 0.0;
        QTest::newRow("blank inside") << "1 2" << false << 0.0;
        QTest::newRow("LF and tab around") << "\t3\n" << true << 3.0;
        // the leading reader skips none of these either: one rule for both readers
        QTest::newRow("form feed first") << "\x0c" "3" << false << 0.0;
        QTest::newRow("vertical tab last") << "3\x0b" << false << 0.0;
        QTest::newRow("CR last") << "3\r" << false << 0.0;
    }
    void whole()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const auto v = wholeNumber(text);
        QCOMPARE(v.has_value(), isNumber);
        if (v)
            QCOMPARE(*v, value);
    }

    void rounding()
    {
        QCOMPARE(roundHalfEven(0.5), 0.0);
        QCOMPARE(roundHalfEven(1.5), 2.0);
        QCOMPARE(roundHalfEven(2.5), 2.0);
        QCOMPARE(roundHalfEven(0.6), 1.0);
    }

    void writing_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("padded");
        QTest::newRow("3") << 3.0 << QByteArray("3") << QByteArray(" 3");
        QTest::newRow("12") << 12.0 << QByteArray("12") << QByteArray(" 12");
        QTest::newRow("0") << 0.0 << QByteArray("0") << QByteArray(" 0");
        QTest::newRow("-0") << -0.0 << QByteArray("0") << QByteArray(" 0");
        QTest::newRow("-3") << -3.0 << QByteArray("-3") << QByteArray("-3");
        QTest::newRow("fraction kept") << 3.7 << QByteArray("3.7") << QByteArray(" 3.7");
        QTest::newRow("all digits below 10^15") << 999999999999999.0 << QByteArray("999999999999999")
                                                << QByteArray(" 999999999999999");
        // beyond every integer type: no conversion, an exponent
        QTest::newRow("10^20") << 1e20 << QByteArray("1e+20") << QByteArray(" 1e+20");
        QTest::newRow("1e300") << 1e300 << QByteArray("1e+300") << QByteArray(" 1e+300");
        QTest::newRow("-1e300") << -1e300 << QByteArray("-1e+300") << QByteArray("-1e+300");
    }
    void writing()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, padded);
        QCOMPARE(plainNumber(value), plain);
        QCOMPARE(paddedNumber(value), padded);
    }

    void portNumbers()
    {
        QCOMPARE(portNumberFromText(QStringLiteral(" 3")), std::optional<int>(3));
        QCOMPARE(portNumberFromText(QStringLiteral("12")), std::optional<int>(12));
        QCOMPARE(portNumberFromText(QStringLiteral("")), std::nullopt);
        QCOMPARE(portNumberFromText(QStringLiteral("x")), std::nullopt);
        QCOMPARE(portNumberFromText(QStringLiteral("40000")), std::nullopt);
        QCOMPARE(portNumberFromText(QStringLiteral("1e+300")), std::nullopt);
        QCOMPARE(portNumberFromText(QStringLiteral("99999999999999999999")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "test_number_text.moc"
