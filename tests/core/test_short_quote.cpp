#include "core/short_quote.h"

#include <QTest>

using namespace kalvento;

class TestShortQuote : public QObject {
    Q_OBJECT
private slots:
    void quote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        const QString forty(40, u'a');
        QTest::newRow("short text whole") << "COM3" << "COM3";
        QTest::newRow("40 characters whole") << forty << forty;
        QTest::newRow("41 characters cut") << forty + "b" << forty + "…";
        QTest::newRow("10 MB cut") << QString(10'000'000, u'a') << forty + "…";
        // a character beyond 16 bits is kept whole or left out, never halved
        const QString clef = QStringLiteral("\U0001D11E");
        QTest::newRow("surrogate pair at the cut") << QString(39, u'a') + clef + "b" << QString(39, u'a') + "…";
    }
    void quote()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(shortQuote(text), quoted);
    }
};

QTEST_GUILESS_MAIN(TestShortQuote)
#include "test_short_quote.moc"
