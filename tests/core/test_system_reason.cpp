// The system's reasons in German, whatever the locale: the program's own words
// for the failures a user meets most, the C library's German catalogue for the
// rest, and texts that are no C library message left as they are.

#include "core/system_reason.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kalvento;

class TestSystemReason : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // libc-l10n (scripts/install-deps) brings the catalogue
        QVERIFY2(QFile::exists(QStringLiteral("/usr/share/locale/de/LC_MESSAGES/libc.mo")),
                 "the C library's German messages are missing: scripts/install-deps");
    }

    void byNumber_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("german");
        // the program's own
        QTest::newRow("no such device") << ENODEV << "kein solches Gerät";
        QTest::newRow("no such device or address") << ENXIO << "kein solches Gerät";
        QTest::newRow("no permission") << EACCES << "keine Berechtigung";
        QTest::newRow("not permitted") << EPERM << "keine Berechtigung";
        QTest::newRow("busy") << EBUSY << "von einem anderen Programm belegt";
        QTest::newRow("device gone") << EIO << "Eingabe-/Ausgabefehler: das Gerät antwortet nicht oder wurde getrennt";
        QTest::newRow("disk full") << ENOSPC << "kein Platz mehr auf dem Datenträger";
        QTest::newRow("read-only") << EROFS << "der Datenträger ist schreibgeschützt";
        QTest::newRow("file too large") << EFBIG << "die Datei würde zu groß";
        // the C library's German catalogue
        QTest::newRow("no such file") << ENOENT << "Datei oder Verzeichnis nicht gefunden";
        QTest::newRow("is a folder") << EISDIR << "Ist ein Verzeichnis";
        QTest::newRow("too many open files") << EMFILE << "Zu viele offene Dateien";
    }
    void byNumber()
    {
        QFETCH(int, error);
        QFETCH(QString, german);
        QCOMPARE(germanSystemReason(error), german);
    }

    // Qt hands on the C library's text as the locale gives it (English here).
    void byText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("german");
        QTest::newRow("Permission denied") << "Permission denied" << "keine Berechtigung";
        QTest::newRow("No space left on device") << "No space left on device" << "kein Platz mehr auf dem Datenträger";
        QTest::newRow("No such file or directory") << "No such file or directory"
                                                   << "Datei oder Verzeichnis nicht gefunden";
        QTest::newRow("the locale's own text") << QString::fromLocal8Bit(std::strerror(EROFS))
                                               << "der Datenträger ist schreibgeschützt";
        // Qt's own texts come through Qt's translations, not from here
        QTest::newRow("a Qt text stays") << "Permission error while locking the device"
                                         << "Permission error while locking the device";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("part of a message stays") << "Permission denied, twice" << "Permission denied, twice";
    }
    void byText()
    {
        QFETCH(QString, text);
        QFETCH(QString, german);
        QCOMPARE(germanSystemReason(text), german);
    }

    void catalogue()
    {
        QCOMPARE(libcGermanText("Broken pipe"), QStringLiteral("Datenübergabe unterbrochen (broken pipe)"));
        QCOMPARE(libcGermanText("no such message in the catalogue"), QString());
        QCOMPARE(libcGermanText(""), QString()); // the catalogue's header is no message
        QCOMPARE(libcGermanText(nullptr), QString());
    }
};

QTEST_GUILESS_MAIN(TestSystemReason)
#include "test_system_reason.moc"
