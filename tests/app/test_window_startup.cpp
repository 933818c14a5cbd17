// Start-up of the main window: the device commands, the port file and its
// fallback, the minimized icon, and writing the port file back.
#include "window_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

using namespace kalvento;
using namespace kalvento::test;

namespace {
const QString kCaption = QStringLiteral(" KALVENTO / Gerät angeschlossen an COM");
const QString kDesignCaption = QStringLiteral("KALVENTO Programm");

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}
QImage fileImage(const QString &path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

bool sameFolder(const QString &a, const QString &b)
{
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}
} // namespace

class TestWindowStartup : public QObject {
    Q_OBJECT

private slots:
    void deviceCommands()
    {
        WindowUnderTest t;
        QVERIFY(t.start());
        const Uchtest &shared = t.window->shared();
        QCOMPARE(shared.CmdKes10, QByteArray("$kes10\n\r"));
        QCOMPARE(shared.CmdKesa1, QByteArray("$kesa1\n\r"));
        QCOMPARE(shared.CmdKes10.size(), 8);
        QCOMPARE(shared.CmdKesa1.size(), 8);
    }

    void readsThePortFile_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("portFile");
        QTest::addColumn<QList<std::optional<QString>>>("answers"); // the open dialog's, in turn
        QTest::addColumn<QByteArray>("chosenFile");                  // the file the answer names
        QTest::addColumn<QString>("comPortNr");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("askedForFile");

        using Answers = QList<std::optional<QString>>;
        const std::optional<QString> chosen = QStringLiteral("chosen/Meine Ports.txt");
        const std::optional<QString> cancel;

        QTest::newRow("' 3' CR LF") << true << QByteArray(" 3\r\n") << Answers{} << QByteArray()
                                    << "3" << kCaption + "3" << false;
        QTest::newRow("'7' without line end") << true << QByteArray("7") << Answers{} << QByteArray()
                                              << "7" << kCaption + "7" << false;
        QTest::newRow("' 3' and ' 5': the first line counts")
            << true << QByteArray(" 3\r\n 5\r\n") << Answers{} << QByteArray() << "3" << kCaption + "3" << false;
        QTest::newRow("'3 COM'") << true << QByteArray("3 COM\r\n") << Answers{} << QByteArray() << "3"
                                 << kCaption + "3" << false;
        QTest::newRow("'COM3' reads as 0") << true << QByteArray("COM3\r\n") << Answers{} << QByteArray()
                                           << "0" << kCaption + "0" << false;
        QTest::newRow("' 12' LF only") << true << QByteArray(" 12\n") << Answers{} << QByteArray() << "12"
                                       << kCaption + "12" << false;
        QTest::newRow("'-3'") << true << QByteArray("-3\r\n") << Answers{} << QByteArray() << "-3"
                              << kCaption + "-3" << false;
        QTest::newRow("empty first line reads as 0")
            << true << QByteArray("\r\n4\r\n") << Answers{} << QByteArray() << "0" << kCaption + "0" << false;
        // the number as written: never through an integer, never one the user did not write
        QTest::newRow("'3.7'") << true << QByteArray("3.7\r\n") << Answers{} << QByteArray() << "3.7"
                               << kCaption + "3.7" << false;
        QTest::newRow("'1e300'") << true << QByteArray("1e300\r\n") << Answers{} << QByteArray() << "1e+300"
                                 << kCaption + "1e+300" << false;
        QTest::newRow("20 nines") << true << QByteArray("99999999999999999999\r\n") << Answers{} << QByteArray()
                                  << "1e+20" << kCaption + "1e+20" << false;

        QTest::newRow("empty file, a file chosen")
            << true << QByteArray("") << Answers{chosen} << QByteArray(" 4\r\n") << "4" << kDesignCaption << true;
        QTest::newRow("missing file, a file chosen")
            << false << QByteArray() << Answers{chosen} << QByteArray(" 4\r\n") << "4" << kDesignCaption << true;
        QTest::newRow("missing file, cancelled")
            << false << QByteArray() << Answers{cancel} << QByteArray() << "" << kDesignCaption << true;
        QTest::newRow("missing file, the chosen file is empty")
            << false << QByteArray() << Answers{chosen} << QByteArray("") << "" << kDesignCaption << true;
        QTest::newRow("missing file, the chosen file does not exist")
            << false << QByteArray() << Answers{QStringLiteral("chosen/nicht da.txt")} << QByteArray()
            << "" << kDesignCaption << true;
    }
    void readsThePortFile()
    {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, portFile);
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(QByteArray, chosenFile);
        QFETCH(QString, comPortNr);
        QFETCH(QString, caption);
        QFETCH(bool, askedForFile);

        WindowUnderTest t(QStringLiteral("Programm Ördner"));
        const ProgramFolder &folder = t.folder;
        QVERIFY(QDir().mkpath(folder.filePath("chosen")));
        if (!chosenFile.isNull())
            QVERIFY(folder.write("chosen/Meine Ports.txt", chosenFile));
        for (const auto &answer : answers)
            t.recorders.answers << (answer ? std::optional<QString>(folder.filePath(*answer)) : std::nullopt);
        QDir::setCurrent(QDir::tempPath());

        QVERIFY(t.start(fileExists ? portFile : QByteArray()));
        MainWindow *window = t.window.get();
        const Recorders &recorders = t.recorders;

        QCOMPARE(window->shared().ComPortNr, comPortNr);
        QCOMPARE(window->windowTitle(), caption);
        QVERIFY(recorders.messages.isEmpty());
        QCOMPARE(recorders.dialogs.size(), askedForFile ? 1 : 0);
        if (askedForFile) {
            const DialogRequest &asked = recorders.dialogs.first();
            QCOMPARE(asked.mode, CommonFileDialog::Mode::Open);
            QCOMPARE(asked.filter, QStringLiteral("Port File (*.txt)|*.txt|"));
            QCOMPARE(asked.title, QStringLiteral("Messdaten speichern"));
            QVERIFY2(asked.windowVisible, "the dialog comes over the window already shown");
            // the chosen file is read, never copied
            QCOMPARE(folder.exists("Port.txt"), fileExists);
            QCOMPARE(folder.read("Port.txt"), portFile);
            if (answers.first())
                QCOMPARE(window->portFilePath(), folder.filePath(*answers.first()));
        } else {
            QCOMPARE(window->portFilePath(), folder.filePath("Port.txt"));
        }
        QVERIFY(sameFolder(QDir::currentPath(), folder.path()));
        QCOMPARE(t.log, QStringList{"Settings 9600,n,8,1"}); // the stored setting; the port was not opened
    }

    // The port file chosen at start-up is never what Save or Open offers next.
    void portFileChosenAtStartIsNoMeasurementFile()
    {
        WindowUnderTest t;
        QVERIFY(QDir().mkpath(t.folder.filePath("chosen")));
        QVERIFY(t.folder.write("chosen/Port.txt", " 4\r\n"));
        t.recorders.answers << t.folder.filePath("chosen/Port.txt");
        QVERIFY(t.start(QByteArray()));
        QCOMPARE(t.window->shared().ComPortNr.trimmed(), QStringLiteral("4"));

        QVERIFY(showActive(*t.window));
        QTest::keyClick(t.window.get(), Qt::Key_S, Qt::ControlModifier); // cancelled
        QTest::keyClick(t.window.get(), Qt::Key_O, Qt::ControlModifier); // cancelled
        QCOMPARE(t.recorders.dialogs.size(), 3);
        for (const DialogRequest &asked : t.recorders.dialogs.mid(1)) {
            QCOMPARE(asked.filter, QStringLiteral("Messdatenfile (*.mes)|*.mes|Alle Dateien (*)|*|"));
            QCOMPARE(asked.fileName, QString());
            QCOMPARE(asked.initDir, t.folder.filePath("mes"));
        }
        QCOMPARE(t.folder.read("chosen/Port.txt"), QByteArray(" 4\r\n"));
    }

    void emptyPortFileIsNotHeldOpen()
    {
        WindowUnderTest t; // the fallback is cancelled
        QVERIFY(t.start(""));
        QCOMPARE(t.recorders.dialogs.size(), 1);
        t.window->shared().ComPortNr = QStringLiteral("5");
        t.window->Speichere_ComPort();
        QVERIFY(t.recorders.messages.isEmpty());
        QCOMPARE(t.folder.read("Port.txt"), QByteArray(" 5\r\n"));
        QCOMPARE(t.window->windowTitle(), kCaption + "5");
    }

    void savesThePortFile_data()
    {
        QTest::addColumn<QString>("comPortNr");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("'12'") << "12" << QByteArray(" 12\r\n");
        QTest::newRow("'3'") << "3" << QByteArray(" 3\r\n");
        QTest::newRow("' 3' from the dialog") << " 3" << QByteArray(" 3\r\n");
        QTest::newRow("'16'") << "16" << QByteArray(" 16\r\n");
        QTest::newRow("'-2'") << "-2" << QByteArray("-2\r\n");
        QTest::newRow("'COM3' is no number") << "COM3" << QByteArray(" 0\r\n");
    }
    void savesThePortFile()
    {
        QFETCH(QString, comPortNr);
        QFETCH(QByteArray, bytes);

        WindowUnderTest t;
        QVERIFY(t.start("7\r\nold second line\r\n"));
        MainWindow *window = t.window.get();
        const ProgramFolder &folder = t.folder;
        QDir::setCurrent(QDir::tempPath());

        window->shared().ComPortNr = comPortNr;
        window->Speichere_ComPort();

        QCOMPARE(folder.read("Port.txt"), bytes);
        QCOMPARE(window->windowTitle(), kCaption + comPortNr); // ComPortNr as it stands
        QVERIFY(t.recorders.messages.isEmpty());
        QVERIFY(sameFolder(QDir::currentPath(), folder.path()));
        // nothing else was left in the folder (no temporary file)
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"Port.txt"});
    }

    void saveAfterFallbackWritesPortTxt()
    {
        WindowUnderTest t;
        const ProgramFolder &folder = t.folder;
        QVERIFY(folder.write("elsewhere.txt", " 4\r\n"));
        t.recorders.answers << folder.filePath("elsewhere.txt");
        QVERIFY(t.start(QByteArray()));
        MainWindow *window = t.window.get();
        QCOMPARE(window->shared().ComPortNr, QStringLiteral("4"));

        window->Speichere_ComPort();
        QCOMPARE(window->portFilePath(), folder.filePath("Port.txt"));
        QCOMPARE(folder.read("Port.txt"), QByteArray(" 4\r\n"));
        QCOMPARE(folder.read("elsewhere.txt"), QByteArray(" 4\r\n"));
        QCOMPARE(window->windowTitle(), kCaption + "4");
    }

    void failedSaveKeepsCaptionAndSays()
    {
        WindowUnderTest t;
        QVERIFY(t.start());
        MainWindow *window = t.window.get();
        const ProgramFolder &folder = t.folder;
        const Recorders &recorders = t.recorders;
        QCOMPARE(window->windowTitle(), kCaption + "3");

        // a folder where the file should be: no rights help against that, also not root's
        QVERIFY(QFile::remove(folder.filePath("Port.txt")));
        QVERIFY(QDir().mkdir(folder.filePath("Port.txt")));

        window->shared().ComPortNr = QStringLiteral("12");
        window->Speichere_ComPort();

        QCOMPARE(window->windowTitle(), kCaption + "3");
        QCOMPARE(recorders.messages.size(), 1);
        const ShownMessage &said = recorders.messages.first();
        QCOMPARE(said.title, QStringLiteral("KALVENTO"));
        QVERIFY2(said.text.contains(QStringLiteral("COM12 wurde nicht gespeichert")), qPrintable(said.text));
        QVERIFY2(said.text.contains(QDir::toNativeSeparators(folder.filePath("Port.txt"))), qPrintable(said.text));
        QVERIFY2(said.text.contains(QStringLiteral("Grund: ")), qPrintable(said.text));
        QVERIFY(QFileInfo(folder.filePath("Port.txt")).isDir());
    }

    void minimizedIcon_data()
    {
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QByteArray>("icoFile"); // "-": no file
        QTest::addColumn<bool>("iconFromFile");

        QByteArray icon;
        {
            QFile f(qEnvironmentVariable("KALVENTO_SOURCE_DIR") + "/resources/HTML_Help/kesa3.ico");
            QVERIFY(f.open(QIODevice::ReadOnly));
            icon = f.readAll();
        }
        QTest::newRow("normal start") << false << icon << false;
        QTest::newRow("minimized") << true << icon << true;
        QTest::newRow("minimized, icon missing") << true << QByteArray("-") << false;
        QTest::newRow("minimized, icon unreadable") << true << QByteArray("no icon at all") << false;
        QTest::newRow("minimized, icon cut short") << true << icon.left(30) << false;
    }
    void minimizedIcon()
    {
        QFETCH(bool, minimized);
        QFETCH(QByteArray, icoFile);
        QFETCH(bool, iconFromFile);

        ProgramFolder folder;
        QVERIFY(folder.write("Port.txt", " 1\r\n"));
        QVERIFY(QFile::remove(folder.filePath("HTML_Help/kesa3.ico")));
        if (icoFile != "-")
            QVERIFY(folder.write("HTML_Help/kesa3.ico", icoFile));
        Recorders recorders;
        QStringList log;
        // made by hand: the window's state is set before its start-up
        auto window = makeWindow(folder.path(), log);
        const QImage stored = iconImage(window->windowIcon());
        if (minimized)
            window->setWindowState(Qt::WindowMinimized);
        window->startUp();

        const QImage expected = iconFromFile ? fileImage(folder.filePath("HTML_Help/kesa3.ico")) : stored;
        QVERIFY(!expected.isNull());
        QCOMPARE(iconImage(window->windowIcon()), expected);
        QVERIFY(stored != fileImage(qEnvironmentVariable("KALVENTO_SOURCE_DIR") + "/resources/HTML_Help/kesa3.ico"));
        QCOMPARE(window->windowTitle(), kCaption + "1"); // start-up went on
        QVERIFY(recorders.messages.isEmpty());
    }
};

QTEST_MAIN(TestWindowStartup)
#include "test_window_startup.moc"
