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

    void writing()
    {
        QCOMPARE(plainNumber(3), QByteArray("3"));
        QCOMPARE(plainNumber(-3), QByteArray("-3"));
        QCOMPARE(paddedNumber(3), QByteArray(" 3"));
        QCOMPARE(paddedNumber(12), QByteArray(" 12"));
        QCOMPARE(paddedNumber(0), QByteArray(" 0"));
        QCOMPARE(paddedNumber(-3), QByteArray("-3"));
    }

    void portNumbers()
    {
        QCOMPARE(portNumberFromText(QStringLiteral(" 3")), std::optional<int>(3));
        QCOMPARE(portNumberFromText(QStringLiteral("12")), std::optional<int>(12));
        QCOMPARE(portNumberFromText(QStringLiteral("")), std::nullopt);
        QCOMPARE(portNumberFromText(QStringLiteral("x")), std::nullopt);
        QCOMPARE(portNumberFromText(QStringLiteral("40000")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "test_number_text.moc"
