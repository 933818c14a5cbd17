// Save and open of the data list as ".mes" files, on real files.

#include "core/file_write.h"
#include "documents/mes_file.h"
#include "fake_document_host.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvento;
using kalvento::test::FileSizeLimit;

using Entries = QList<QByteArray>;

namespace {

QByteArray fixture(const char *name)
{
    QByteArray bytes;
    const auto failure = readWholeFile(QStringLiteral(DOCUMENTS_FIXTURES "/") + QLatin1String(name), bytes);
    if (failure)
        qFatal("fixture %s: %s", name, qPrintable(*failure));
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    readWholeFile(path, bytes);
    return bytes;
}

// Names and contents of everything in a folder, to see that a failure left it as it was.
QStringList folderState(const QString &folder)
{
    QStringList state;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : infos)
        state << info.fileName() + (info.isDir() ? QStringLiteral("/ ") + folderState(info.filePath()).join(',')
                                                 : QStringLiteral(": ") + QString::fromLatin1(fileBytes(info.filePath()).toHex()));
    return state;
}

const Entries highByteEntries{QByteArray("Dicke 12,5 \xb5m"), [] {
                                  QByteArray b;
                                  for (int c = 0x80; c < 0xa0; ++c)
                                      b += char(c);
                                  return b;
                              }(),
                              [] {
                                  QByteArray b;
                                  for (int c = 0xa0; c < 0x100; ++c)
                                      b += char(c);
                                  return b;
                              }()};

} // namespace

class TestSaveOpen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString mesDir() const { return m_dir.path() + QStringLiteral("/mes"); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(mesDir()).removeRecursively();
        QVERIFY(QDir().mkpath(mesDir()));
    }

    void save_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QByteArray>("existing"); // bytes already in the file, or none
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("A, B: eight bytes") << Entries{"A", "B"} << QByteArray() << fixture("saved_ab.mes");
        QTest::newRow("empty list: CR LF") << Entries{} << QByteArray() << QByteArray("\r\n");
        QTest::newRow("bytes 128-255") << highByteEntries << QByteArray() << fixture("high_bytes.mes");
        QTest::newRow("spaces, lone LF and CR as they stand")
            << Entries{" 12.5 ", "a\nb", "x\ry", "\t"} << QByteArray()
            << QByteArray(" 12.5 \r\na\nb\r\nx\ry\r\n\t\r\n\r\n");
        QTest::newRow("a longer file replaced whole")
            << Entries{"A"} << QByteArray(5000, 'x') << QByteArray("A\r\n\r\n");
    }

    void save()
    {
        QFETCH(Entries, entries);
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, expected);

        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        host.list.setLines(entries);
        host.uchtest.DataText = "left over from before";
        const QString path = mesDir() + QStringLiteral("/messung.mes");
        if (!existing.isNull())
            QVERIFY(!writeWholeFile(path, existing));
        answers.answer = path;

        saveList(host);

        QCOMPARE(fileBytes(path), expected);
        QCOMPARE(host.uchtest.DataText, listText(entries)); // the text of the list, overwritten
        QCOMPARE(host.list.lines(), entries);
        QCOMPARE(host.events, QStringList{QStringLiteral("ShowSave \"Messdaten speichern\" in %1").arg(mesDir())});
        QCOMPARE(host.dialog.DefaultExt, QStringLiteral("mes"));
        QCOMPARE(folderState(mesDir()).size(), 1); // no temporary file left behind
    }

    void saveCancelledWritesNothing()
    {
        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        host.list.setLines({"A", "B"});

        saveList(host);

        QCOMPARE(folderState(mesDir()), QStringList());
        QVERIFY(answers.messages.isEmpty());
        QCOMPARE(host.list.lines(), Entries({"A", "B"}));
    }

    // Open and save offer measurement files and the name chosen last, but never a
    // port file's name, wherever that file lies.
    void dialogOffersMeasurementFiles_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("last");    // FileName before, under the temporary folder
        QTest::addColumn<QString>("offered"); // the name offered, under the temporary folder
        for (const bool save : {false, true}) {
            const char *how = save ? "save: " : "open: ";
            QTest::addRow("%snothing chosen yet", how) << save << "" << "";
            QTest::addRow("%sthe last measurement file", how) << save << "mes/messung.mes" << "mes/messung.mes";
            QTest::addRow("%sthe program's Port.txt", how) << save << "Port.txt" << "";
            QTest::addRow("%sa port file chosen elsewhere", how) << save << "andere/Meine Ports.txt" << "";
            QTest::addRow("%sthe port file by a longer way", how) << save << "mes/../Port.txt" << "";
            QTest::addRow("%sa Port.txt that is not the port file", how) << save << "mes/Port.txt" << "mes/Port.txt";
        }
    }
    void dialogOffersMeasurementFiles()
    {
        QFETCH(bool, save);
        QFETCH(QString, last);
        QFETCH(QString, offered);
        auto under = [this](const QString &relative) {
            return relative.isEmpty() ? QString() : m_dir.path() + QLatin1Char('/') + relative;
        };
        QVERIFY(QDir().mkpath(under("andere")));
        QVERIFY(!writeWholeFile(under("Port.txt"), " 3\r\n"));
        QVERIFY(!writeWholeFile(under("andere/Meine Ports.txt"), " 4\r\n"));
        FakeDocumentHost host(m_dir.path());
        host.ports = {under("andere/Meine Ports.txt"), under("Port.txt")};
        DialogAndMessages answers(host);
        host.dialog.Filter = QStringLiteral("Port File (*.txt)|*.txt|"); // left by the port-file fallback
        host.dialog.FileName = under(last);

        save ? saveList(host) : openList(host); // cancelled

        QCOMPARE(answers.offeredFilter, QStringLiteral("Messdatenfile (*.mes)|*.mes|Alle Dateien (*)|*|"));
        QCOMPARE(host.dialog.qtFilter(), QStringLiteral("Messdatenfile (*.mes);;Alle Dateien (*)"));
        QCOMPARE(answers.offeredName, under(offered));
        QCOMPARE(host.events.filter("Show").size(), 1);
        QVERIFY(host.events.filter("Show").constFirst().endsWith(" in " + mesDir()));
        QCOMPARE(fileBytes(under("Port.txt")), QByteArray(" 3\r\n"));
    }

    void saveFailureKeepsTheOldFileAndSaysWhy_data()
    {
        QTest::addColumn<QString>("target"); // under the temporary folder
        QTest::addColumn<bool>("diskFills"); // writes fail after 4 KiB
        QTest::addColumn<int>("entryCount"); // of 19 bytes each in the file
        QTest::newRow("folder missing") << QStringLiteral("mes/fehlt/messung.mes") << false << 1000;
        QTest::newRow("a folder in the way") << QStringLiteral("mes/ordner.mes") << false << 1000;
        QTest::newRow("disk full, large write") << QStringLiteral("mes/messung.mes") << true << 1000;
        // Small enough to sit in a write buffer until the file is closed.
        QTest::newRow("disk full, small write") << QStringLiteral("mes/messung.mes") << true << 400;
    }

    void saveFailureKeepsTheOldFileAndSaysWhy()
    {
        QFETCH(QString, target);
        QFETCH(bool, diskFills);
        QFETCH(int, entryCount);

        QVERIFY(!writeWholeFile(mesDir() + QStringLiteral("/messung.mes"), "alt\r\n\r\n"));
        QVERIFY(QDir().mkpath(mesDir() + QStringLiteral("/ordner.mes")));
        QVERIFY(!writeWholeFile(mesDir() + QStringLiteral("/ordner.mes/drin.mes"), "drin\r\n\r\n"));
        const QStringList before = folderState(m_dir.path());

        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        const Entries entries(entryCount, QByteArray("Messwert 123.4 um"));
        host.list.setLines(entries);
        const QString path = m_dir.path() + QLatin1Char('/') + target;
        answers.answer = path;
        {
            std::optional<FileSizeLimit> limit;
            if (diskFills)
                limit.emplace(4096);
            saveList(host);
        }

        QCOMPARE(folderState(m_dir.path()), before);
        QCOMPARE(host.list.lines(), entries);
        QCOMPARE(answers.messages.size(), 1);
        const QStringList text = answers.messages[0].text.split(QLatin1Char('\n'));
        QCOMPARE(text.value(0), QStringLiteral("Das Messdatenfile \"%1\" konnte nicht gespeichert werden:").arg(path));
        QVERIFY2(!text.value(1).trimmed().isEmpty(), "the system's reason");
        QCOMPARE(answers.messages[0].icon, QMessageBox::Warning);
    }

    // A folder where the user may not create files (a shared installation): an
    // existing file the user may write is saved in place, whole and nothing
    // beside it; otherwise the save fails, says why and changes nothing.
    void saveWhereNoFileMayBeCreated_data()
    {
        QTest::addColumn<QByteArray>("existing"); // null: no file there
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<bool>("diskFills"); // writes fail after 4 KiB
        QTest::addColumn<bool>("saved");
        QTest::newRow("writable file, longer before") << QByteArray(5000, 'x') << true << false << true;
        QTest::newRow("writable file, shorter before") << QByteArray("alt\r\n\r\n") << true << false << true;
        QTest::newRow("no file") << QByteArray() << false << false << false;
        QTest::newRow("read-only file") << QByteArray("alt\r\n\r\n") << false << false << false;
        QTest::newRow("writable file, disk fills") << QByteArray("alt\r\n\r\n") << true << true << false;
        QTest::newRow("writable file of 3000 bytes, disk fills") << QByteArray(3000, 'x') << true << true << false;
        // beyond the limit the old bytes were never written over: put back all the same
        QTest::newRow("writable file beyond the limit, disk fills") << QByteArray(5000, 'x') << true << true << false;
    }

    void saveWhereNoFileMayBeCreated()
    {
        KALVENTO_AS_UNPRIVILEGED_USER();
        QFETCH(QByteArray, existing);
        QFETCH(bool, fileWritable);
        QFETCH(bool, diskFills);
        QFETCH(bool, saved);

        const QString path = mesDir() + QStringLiteral("/messung.mes");
        if (!existing.isNull()) {
            QVERIFY(!writeWholeFile(path, existing));
            QVERIFY(QFile::setPermissions(path, fileWritable ? QFile::ReadOwner | QFile::WriteOwner : QFile::ReadOwner));
        }
        const QStringList before = folderState(mesDir());
        const auto folderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QVERIFY(QFile::setPermissions(mesDir(), folderMode & ~QFile::WriteOwner));
        auto writableAgain = qScopeGuard([&] { QFile::setPermissions(mesDir(), folderMode); });

        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        const Entries entries = diskFills ? Entries(1000, QByteArray("Messwert 123.4 um")) : Entries{"A", "B"};
        host.list.setLines(entries);
        answers.answer = path;
        {
            std::optional<FileSizeLimit> limit;
            if (diskFills)
                limit.emplace(4096);
            saveList(host);
        }

        if (saved) {
            QVERIFY(answers.messages.isEmpty());
            QCOMPARE(fileBytes(path), QByteArray("A\r\nB\r\n\r\n"));
            QCOMPARE(QDir(mesDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{QStringLiteral("messung.mes")});
        } else {
            QCOMPARE(answers.messages.size(), 1);
            const QStringList text = answers.messages[0].text.split(QLatin1Char('\n'));
            QCOMPARE(text.value(0), QStringLiteral("Das Messdatenfile \"%1\" konnte nicht gespeichert werden:").arg(path));
            QVERIFY2(!text.value(1).trimmed().isEmpty(), "the system's reason");
            // written in place, the failed write was undone: the old bytes, the old length
            QCOMPARE(text.value(3), diskFills ? QStringLiteral("Die vorhandene Datei wurde an Ort und Stelle "
                                                               "überschrieben; ihr alter Inhalt ist wiederhergestellt.")
                                              : QStringLiteral("Eine vorhandene Datei dieses Namens bleibt unverändert."));
            QCOMPARE(folderState(mesDir()), before);
        }
    }

    void open_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Entries>("expected");

        QTest::newRow("as saved: A, B") << "saved_ab.mes" << Entries{"A", "B"};
        QTest::newRow("CR only") << "cr_only.mes" << Entries{"12.5", "13.0", "14.1"};
        QTest::newRow("LF only: one entry") << "lf_only.mes" << Entries{"12.5\n13.0\n14.1\n"};
        QTest::newRow("CR LF with empty lines") << "crlf_empty_lines.mes" << Entries{"12.5", "13.0", "14.1"};
        QTest::newRow("last line without terminator") << "no_final_terminator.mes" << Entries{"12.5", "13.0"};
        QTest::newRow("mixed ends, spaces kept") << "mixed_endings.mes" << Entries{"A", "B", "C\nD", "  ", " E "};
        QTest::newRow("bytes 128-255") << "high_bytes.mes" << highByteEntries;
        QTest::newRow("saved empty list: CR LF") << "saved_empty_list.mes" << Entries{};
        QTest::newRow("empty file") << "empty.mes" << Entries{};
    }

    void open()
    {
        QFETCH(QString, file);
        QFETCH(Entries, expected);

        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        host.list.setLines({"from the last transfer"});
        answers.answer = QStringLiteral(DOCUMENTS_FIXTURES "/") + file;

        openList(host);

        QCOMPARE(host.list.lines(), expected);
        QVERIFY(answers.messages.isEmpty());
        QCOMPARE(host.events, QStringList({QStringLiteral("Clipboard1 hidden"), QStringLiteral("stat1 selection cleared"),
                                           QStringLiteral("ShowOpen \"Messdaten speichern\" in %1").arg(mesDir()),
                                           QStringLiteral("stat1 shown"), QStringLiteral("Clipboard1 shown")}));
    }

    void openWithoutAFileReadKeepsTheList_data()
    {
        QTest::addColumn<std::optional<QString>>("answer"); // under the temporary folder
        QTest::addColumn<bool>("failure");
        QTest::newRow("cancelled") << std::optional<QString>() << false;
        QTest::newRow("no name") << std::optional<QString>(QString()) << false;
        QTest::newRow("missing file") << std::optional<QString>(QStringLiteral("mes/fehlt.mes")) << true;
        QTest::newRow("a folder") << std::optional<QString>(QStringLiteral("mes")) << true;
    }

    void openWithoutAFileReadKeepsTheList()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, failure);

        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        const Entries unsaved{"Messung 1", "Messung 2"};
        host.list.setLines(unsaved);
        if (answer && !answer->isEmpty())
            answers.answer = m_dir.path() + QLatin1Char('/') + *answer;
        else
            answers.answer = answer;

        openList(host);

        QCOMPARE(host.list.lines(), unsaved);
        QStringList expectedEvents{QStringLiteral("Clipboard1 hidden"), QStringLiteral("stat1 selection cleared"),
                                   QStringLiteral("ShowOpen \"Messdaten speichern\" in %1").arg(mesDir())};
        if (failure)
            expectedEvents << QStringLiteral("message");
        expectedEvents << QStringLiteral("stat1 shown") << QStringLiteral("Clipboard1 shown");
        QCOMPARE(host.events, expectedEvents);
        if (failure) {
            const QStringList text = answers.messages.value(0).text.split(QLatin1Char('\n'));
            QCOMPARE(text.value(0), QStringLiteral("Das Messdatenfile \"%1\" konnte nicht geöffnet werden:").arg(*answers.answer));
            QVERIFY2(!text.value(1).trimmed().isEmpty(), "the system's reason");
        }
    }

    void saveThenOpen_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<Entries>("expected");
        QTest::newRow("readings") << Entries{"Nr.  Wert", "1  12.5", "2  13.0"} << Entries{"Nr.  Wert", "1  12.5", "2  13.0"};
        QTest::newRow("bytes 128-255") << highByteEntries << highByteEntries;
        QTest::newRow("spaces and a lone LF") << Entries{"  ", " x ", "a\nb"} << Entries{"  ", " x ", "a\nb"};
        QTest::newRow("empty list") << Entries{} << Entries{};
        // What the format cannot hold: an empty entry is lost, CR LF splits an entry.
        QTest::newRow("empty entry and CR LF inside") << Entries{"A", "", "B\r\nC"} << Entries{"A", "B", "C"};
    }

    void saveThenOpen()
    {
        QFETCH(Entries, entries);
        QFETCH(Entries, expected);

        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        host.list.setLines(entries);
        answers.answer = mesDir() + QStringLiteral("/runde.mes");
        saveList(host);
        host.list.setLines({"something else"});
        openList(host);

        QCOMPARE(host.list.lines(), expected);
        QVERIFY(answers.messages.isEmpty());
    }

    void openThenSaveWritesTheListAsItStands()
    {
        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        answers.answer = QStringLiteral(DOCUMENTS_FIXTURES "/crlf_empty_lines.mes");
        openList(host);
        answers.answer = mesDir() + QStringLiteral("/neu.mes");
        saveList(host);

        QCOMPARE(fileBytes(*answers.answer), QByteArray("12.5\r\n13.0\r\n14.1\r\n\r\n"));
    }
};

QTEST_MAIN(TestSaveOpen)
#include "test_save_open.moc"
