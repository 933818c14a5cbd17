// The data list: bytes kept, drawn as Windows-1252, bulk loads without per-row signals,
// the compact store behind it.

#include "documents/data_list_model.h"
#include "documents/mes_file.h"

#include <QSignalSpy>
#include <QTest>

using namespace kalvento;

class TestDataListModel : public QObject {
    Q_OBJECT

private slots:
    // "shown" is the entry's text (what the clipboard takes), "drawn" what its row draws.
    void displayText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("drawn");

        QTest::newRow("ASCII") << QByteArray("12.5 um") << QStringLiteral("12.5 um") << QStringLiteral("12.5 um");
        QTest::newRow("tab, LF inside") << QByteArray("a\tb\nc", 5) << QStringLiteral("a\tb\nc")
                                        << QStringLiteral(u"a\u2409b\u240ac");
        QTest::newRow("LF first (FN transfer, CR LF gauge)")
            << QByteArray("\n 12.5") << QStringLiteral("\n 12.5") << QStringLiteral(u"\u240a 12.5");
        QTest::newRow("CR LF inside") << QByteArray("A\r\nB") << QStringLiteral("A\r\nB")
                                      << QStringLiteral(u"A\u240d\u240aB");
        QTest::newRow("NUL inside") << QByteArray("a\0b", 3) << QStringView(u"a\u0000b", 3).toString()
                                    << QStringLiteral(u"a\u2400b");
        QTest::newRow("ESC, unit separator, DEL") << QByteArray("\x1b\x1f\x7f") << QStringLiteral(u"\u001b\u001f\u007f")
                                                  << QStringLiteral(u"\u241b\u241f\u2421");
        QTest::newRow("Euro, dagger, trade mark, Y diaeresis")
            << QByteArray("\x80\x86\x99\x9f") << QStringLiteral(u"\u20ac\u2020\u2122\u0178")
            << QStringLiteral(u"\u20ac\u2020\u2122\u0178");
        QTest::newRow("undefined in Windows-1252: Latin-1")
            << QByteArray("\x81\x8d\x8f\x90\x9d") << QStringLiteral(u"\u0081\u008d\u008f\u0090\u009d")
            << QStringLiteral(u"\u0081\u008d\u008f\u0090\u009d");
        QTest::newRow("micro, umlauts, sharp s, y diaeresis")
            << QByteArray("\xb5\xe4\xd6\xdf\xff") << QStringLiteral(u"\u00b5\u00e4\u00d6\u00df\u00ff")
            << QStringLiteral(u"\u00b5\u00e4\u00d6\u00df\u00ff");
        QTest::newRow("no-break space") << QByteArray("\xa0") << QStringLiteral(u"\u00a0") << QStringLiteral(u"\u00a0");

        // Long entries: drawn whole up to the limit, beyond it cut with "…".
        const qsizetype limit = DataListModel::kDrawnLength;
        const QByteArray atLimit(limit, 'x');
        QTest::newRow("exactly at the limit") << atLimit << QString(limit, u'x') << QString(limit, u'x');
        QByteArray over = atLimit + "\ryz";
        QTest::newRow("one past the limit: the CR is cut away")
            << over << QString(limit, u'x') + QStringLiteral("\ryz") << QString(limit, u'x') + QStringLiteral(u"\u2026");
        QByteArray lastDrawn(limit - 1, 'x');
        lastDrawn += "\n\xe4";
        QTest::newRow("a control character the last one drawn")
            << lastDrawn << QString(limit - 1, u'x') + QStringLiteral(u"\n\u00e4")
            << QString(limit - 1, u'x') + QStringLiteral(u"\u240a\u2026");
    }

    void displayText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, drawn);
        QCOMPARE(DataListModel::displayText(bytes), shown);
        QCOMPARE(DataListModel::drawnText(bytes), drawn);

        DataListModel model;
        model.append(bytes);
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), drawn);
        QCOMPARE(model.data(model.index(0), Qt::ToolTipRole).toString(), drawn);
        QCOMPARE(model.lines().constFirst(), bytes); // the entry keeps its bytes
    }

    // No drawn character breaks a line or vanishes: every byte below 0x20 and DEL
    // has a picture of its own, and the rest draw as the entry's characters.
    void everyControlByteHasAPicture()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString drawn = DataListModel::drawnText(all);
        QCOMPARE(drawn.size(), 256);
        QCOMPARE(QSet<QChar>(drawn.begin(), drawn.end()).size(), 256);
        const QString shown = DataListModel::displayText(all);
        for (int b = 0; b < 256; ++b) {
            const char16_t picture = b == 0x7f ? 0x2421 : char16_t(0x2400 + b);
            QCOMPARE(drawn[b], (b < 0x20 || b == 0x7f) ? QChar(picture) : shown[b]);
        }
    }

    void everyByteHasItsOwnCharacter()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString shown = DataListModel::displayText(all);
        QCOMPARE(shown.size(), 256);
        QCOMPARE(QSet<QChar>(shown.begin(), shown.end()).size(), 256);
    }

    void dataOutsideTheListIsEmpty()
    {
        DataListModel model;
        model.append("A");
        QVERIFY(!model.data(model.index(1), Qt::DisplayRole).isValid());
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
        QVERIFY(!model.data(model.index(0), Qt::EditRole).isValid());
        QCOMPARE(model.rowCount(model.index(0)), 0); // a list, not a tree
    }

    void appendInsertsOneRowAtTheEnd()
    {
        DataListModel model;
        model.setLines({"A", "B"});
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        model.append("C");
        model.append("");

        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted[0].value(1).toInt(), 2);
        QCOMPARE(inserted[0].value(2).toInt(), 2);
        QCOMPARE(inserted[1].value(1).toInt(), 3);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model.lines(), QList<QByteArray>({"A", "B", "C", ""}));
        QCOMPARE(model.rowCount(), 4);
    }

    void quietAppendsAreShownAsOneInsertion()
    {
        DataListModel model;
        model.append("A");
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        for (const char *line : {"B", "C", "D"})
            model.appendQuietly(line);
        QCOMPARE(model.count(), 4); // kept at once
        QCOMPARE(model.rowCount(), 1); // not yet told to the views
        QVERIFY(!model.data(model.index(1), Qt::DisplayRole).isValid());
        QCOMPARE(inserted.size(), 0);

        model.showAppended();
        model.showAppended(); // nothing new: no signal
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0].value(1).toInt(), 1);
        QCOMPARE(inserted[0].value(2).toInt(), 3);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.data(model.index(3), Qt::DisplayRole).toString(), QStringLiteral("D"));

        model.appendQuietly("E");
        model.clear(); // the reset forgets rows not shown yet
        model.showAppended();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.rowCount(), 0);
    }

    // The store keeps entries back to back, each followed by CR LF: an entry that
    // holds CR LF, NUL or nothing must still come back whole and in its place.
    void storeKeepsEveryEntryWhole()
    {
        const QList<QByteArray> entries{QByteArray("12.5 \xb5m"), QByteArray("A\r\nB"), QByteArray(),
                                        QByteArray("\0\r", 2), QByteArray("\xff"), QByteArray("\r\n")};
        LineStore store;
        for (const QByteArray &e : entries)
            store.append(e);
        QCOMPARE(store.size(), entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            QCOMPARE(store.line(i), entries.at(i));
        QCOMPARE(store.toList(), entries);
        QVERIFY(LineStore(entries) == store);
        QCOMPARE(store.text(), listText(entries));
        QCOMPARE(mesFileBytes(store), mesFileBytes(entries));
        QCOMPARE(store.size(), entries.size()); // the copy handed its text over, not the store

        // a copy goes on alone: the text it shared stays as it was, for the store and
        // for a reader of that text
        LineStore more = store;
        const QByteArray handedOut = more.text();
        more.append("more");
        QCOMPARE(handedOut, listText(entries));
        QCOMPARE(store.text(), listText(entries));
        QCOMPARE(more.text(), listText(entries) + "more\r\n");

        QCOMPARE(mesFileBytes(LineStore()), QByteArray("\r\n"));
        QCOMPARE(store.takeText(), listText(entries));
        QVERIFY(store.isEmpty());
        QCOMPARE(store.text(), QByteArray());
    }

    // Where entries end is kept in 32 bits up to a limit (4 GB), in 64 bits beyond it:
    // the entries on both sides of the switch, and the one across it, come back
    // exact. Ends of the entries below: 6, 12, 14, 19, 4021, 4023.
    void storeSwitchesToWideEnds_data()
    {
        QTest::addColumn<qsizetype>("narrowLimit");
        QTest::addColumn<qsizetype>("narrowCount");

        QTest::newRow("wide from the first entry") << qsizetype(0) << qsizetype(0);
        QTest::newRow("the first entry ends one past the limit") << qsizetype(5) << qsizetype(0);
        QTest::newRow("an entry ends at the limit") << qsizetype(12) << qsizetype(2);
        QTest::newRow("an entry ends one past the limit") << qsizetype(13) << qsizetype(2);
        QTest::newRow("the limit inside a long entry") << qsizetype(2000) << qsizetype(4);
        QTest::newRow("the last entry ends at the limit") << qsizetype(4023) << qsizetype(6);
        QTest::newRow("4 GB") << LineStore::kNarrowLimit << qsizetype(6);
    }

    void storeSwitchesToWideEnds()
    {
        QFETCH(qsizetype, narrowLimit);
        QFETCH(qsizetype, narrowCount);
        const QList<QByteArray> entries{QByteArray("12.5"), QByteArray("A\r\nB\0", 4), QByteArray(),
                                        QByteArray("\xff\r\n"), QByteArray(4000, 'x'), QByteArray()};
        LineStore store = LineStore::withNarrowLimit(narrowLimit);
        for (const QByteArray &e : entries)
            store.append(e);
        QCOMPARE(store.narrowCount(), narrowCount);
        QCOMPARE(store.size(), entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            QCOMPARE(store.line(i), entries.at(i));
        QCOMPARE(store.text(), listText(entries));
        QVERIFY(store == LineStore(entries));

        // More entries after the switch, and a store cleared keeps its limit.
        store.append("tail");
        QCOMPARE(store.line(entries.size()), QByteArray("tail"));
        QCOMPARE(store.line(entries.size() - 1), QByteArray());
        store.clear();
        for (const QByteArray &e : entries)
            store.append(e);
        QCOMPARE(store.narrowCount(), narrowCount);
        QCOMPARE(store.toList(), entries);
        QCOMPARE(store.takeText(), listText(entries));
        QVERIFY(store.isEmpty());
    }

    void bulkChangesAreOneReset_data()
    {
        QTest::addColumn<bool>("clearIt");
        QTest::newRow("setLines") << false;
        QTest::newRow("clear") << true;
    }

    void bulkChangesAreOneReset()
    {
        QFETCH(bool, clearIt);
        DataListModel model;
        model.append("before");
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        const QList<QByteArray> many(100000, QByteArray("Messwert 12.5"));
        if (clearIt)
            model.clear();
        else
            model.setLines(many);

        QCOMPARE(reset.size(), 1);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(model.rowCount(), clearIt ? 0 : 100000);
        QCOMPARE(model.count(), model.rowCount());
    }
};

QTEST_MAIN(TestDataListModel)
#include "test_data_list_model.moc"
