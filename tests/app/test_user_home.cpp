// An installed program: the program folder belongs to someone else and the user may
// not create files in it. Each test runs as a user without root rights (as root,
// again as nobody: root may write anywhere), on a read-only program folder in a
// temporary directory and with a home of its own.

#include "window_fixture.h"

#include "core/program_folder.h"
#include "documents/document_commands.h"
#include "port/port_dialog.h"
#include "port/port_file.h"
#include "tests/support/pty_pair.h"
#include "tests/support/unprivileged.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kalvento;
using namespace kalvento::test;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

const QString kCaption = QStringLiteral(" KALVENTO / Gerät angeschlossen an COM");

} // namespace

class TestUserHome : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program; // the program folder

    QString userData(const QString &relative) const
    {
        return m_home->filePath(QStringLiteral(".local/share/kalvento/") + relative);
    }
    QString documents() const { return m_home->filePath(QStringLiteral("Documents/KALVENTO")); }

    // The program folder as a package leaves it, with the administrator's files.
    void makeProgramFolder(bool writable, const QByteArray &portFile, bool mesFolder)
    {
        m_program = m_dir->filePath(QStringLiteral("opt kalvento"));
        QVERIFY(QDir().mkpath(m_program));
        if (!portFile.isNull())
            QVERIFY(writeFile(portFilePath(m_program), portFile));
        if (mesFolder)
            QVERIFY(QDir(m_program).mkdir(QStringLiteral("mes")));
        if (!writable)
            QVERIFY(::chmod(QFile::encodeName(m_program).constData(), 0555) == 0);
    }

private slots:
    void initTestCase()
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid() && m_dir->isValid());
        qputenv("HOME", QFile::encodeName(m_home->path()));
    }

    void cleanup()
    {
        QDir::setCurrent(QDir::tempPath());
        if (!m_program.isEmpty())
            ::chmod(QFile::encodeName(m_program).constData(), 0755);
        m_dir.reset();
        m_home.reset();
    }

    // Which "Port.txt" counts and where the port choice, the links and the
    // documents go. Each row: whether the user may create files in the program
    // folder, the files present ("user" and "program" Port.txt, "mes"), then the
    // file read, the file written and the documents folder ("P/", "U/" and "D"
    // stand for the program folder, the user's data folder and ~/Documents/KALVENTO).
    void folders_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("documents");

        QTest::newRow("portable, as before") << true << QStringList{"program"} << "P/Port.txt" << "P/Port.txt"
                                             << "P/mes";
        QTest::newRow("portable, a user file is no matter")
            << true << QStringList{"user"} << "P/Port.txt" << "P/Port.txt" << "P/mes";
        QTest::newRow("read-only, the user's file first")
            << false << QStringList{"user", "program"} << "U/Port.txt" << "U/Port.txt" << "D";
        QTest::newRow("read-only, the administrator's default")
            << false << QStringList{"program"} << "P/Port.txt" << "U/Port.txt" << "D";
        QTest::newRow("read-only, none yet") << false << QStringList{} << "U/Port.txt" << "U/Port.txt" << "D";
        QTest::newRow("read-only with mes") << false << QStringList{"mes"} << "U/Port.txt" << "U/Port.txt"
                                            << "P/mes";
    }
    void folders()
    {
        QFETCH(bool, writable);
        QFETCH(QStringList, present);
        QFETCH(QString, read);
        QFETCH(QString, written);
        QFETCH(QString, documents);
        KALVENTO_AS_UNPRIVILEGED_USER();

        if (present.contains("user"))
            QVERIFY(writeFile(userData("Port.txt"), " 5\r\n"));
        makeProgramFolder(writable, present.contains("program") ? QByteArray(" 3\r\n") : QByteArray(),
                          present.contains("mes"));
        QCOMPARE(userMayCreateFiles(m_program), writable);

        // only the row's own prefix is expanded: a temporary folder's name may hold "U/" itself
        const auto expand = [&](QString path) {
            if (path.startsWith(QStringLiteral("P/")))
                return m_program + u'/' + path.mid(2);
            if (path.startsWith(QStringLiteral("U/")))
                return userData(QString()) + path.mid(2);
            return path == u"D" ? this->documents() : path;
        };
        QCOMPARE(portFileToRead(m_program), expand(read));
        QCOMPARE(portFileToWrite(m_program), expand(written));
        QCOMPARE(documentsFolder(m_program), expand(documents));
        QCOMPARE(QFileInfo(documentsFolder(m_program)).isDir(), documents != u"P/mes" || present.contains("mes"));
        QCOMPARE(settingsFolders(m_program).size(), writable ? 1 : 2);
    }

    // The technician's way through the window: the administrator's COM 3 at the
    // first start, a device given COM 5 in the port dialog's device list, O.K.,
    // and the next start shows COM 5; documents go to ~/Documents/KALVENTO.
    void installedWindowKeepsTheUsersChoice()
    {
        KALVENTO_AS_UNPRIVILEGED_USER();
        PtyPair gauge, other;
        QVERIFY2(gauge.isValid() && other.isValid(), qPrintable(gauge.errorString()));
        makeProgramFolder(true, " 3\r\n", false);
        QVERIFY(QDir(m_program).mkpath(QStringLiteral("ports")));
        QVERIFY(QFile::link(other.slavePath(), m_program + QStringLiteral("/ports/COM3")));
        QVERIFY(QFile::link(gauge.slavePath(), m_program + QStringLiteral("/ports/COM4")));
        QVERIFY(::chmod(QFile::encodeName(m_program).constData(), 0555) == 0);

        Recorders recorders;
        QStringList listed;
        setDeviceListDriver([&](QDialog &list) {
            auto *devices = list.findChild<QListWidget *>("Devices");
            const QString gaugeDevice = QFileInfo(gauge.slavePath()).canonicalFilePath();
            for (int i = 0; i < devices->count(); ++i)
                if (devices->item(i)->text().startsWith(QStringLiteral("COM4: ") + gaugeDevice))
                    devices->setCurrentRow(i);
            list.findChild<QComboBox *>("ComNumber")->setCurrentText(QStringLiteral("COM5"));
            QTest::mouseClick(list.findChild<QPushButton *>("Assign"), Qt::LeftButton);
            for (int i = 0; i < devices->count(); ++i)
                listed << devices->item(i)->text();
        });

        {
            MainWindow window(m_program);
            window.startUp();
            QCOMPARE(window.windowTitle(), kCaption + "3");
            window.portDialog().show();
            QDialog *dialog = window.portDialog().dialog();
            QTest::mouseClick(dialog->findChild<QPushButton *>("Frage"), Qt::LeftButton);
            QVERIFY2(listed.contains(QStringLiteral("COM4, COM5: %1, Pseudo-Terminal")
                                         .arg(QFileInfo(gauge.slavePath()).canonicalFilePath())),
                     qPrintable(listed.join(u'\n')));
            QCOMPARE(QFileInfo(userData("ports/COM5")).symLinkTarget(), gauge.slavePath());
            QVERIFY(!QFileInfo::exists(m_program + QStringLiteral("/ports/COM5")));
            QCOMPARE(dialog->findChild<QComboBox *>("PortText")->currentText(), QStringLiteral(" 5"));

            QTest::mouseClick(dialog->findChild<QPushButton *>("OK1"), Qt::LeftButton);
            QVERIFY2(window.portDialog().portAccepted(), qPrintable(recorders.messages.isEmpty() ? QString() : recorders.messages.constLast().text));
            QCOMPARE(window.windowTitle(), kCaption + " 5");
            QCOMPARE(readFile(userData("Port.txt")), QByteArray(" 5\r\n"));
            QCOMPARE(readFile(portFilePath(m_program)), QByteArray(" 3\r\n"));

            window.dataList().setLines({"12.5 um", "13.0 um"});
            recorders.answers = {documents() + QStringLiteral("/Probe.mes"), documents() + QStringLiteral("/Probe.mes")};
            saveList(window);
            window.dataList().setLines({});
            openList(window);
            QCOMPARE(recorders.dialogs.size(), 2);
            for (const DialogRequest &request : std::as_const(recorders.dialogs))
                QCOMPARE(request.initDir, documents());
            QCOMPARE(window.dataList().lines(), (QList<QByteArray>{"12.5 um", "13.0 um"}));
        }
        setDeviceListDriver({});

        MainWindow again(m_program);
        again.startUp();
        QCOMPARE(again.windowTitle(), kCaption + "5");
        QCOMPARE(recorders.messages.size(), 1); // the "?" button's own message, nothing failed
        QVERIFY(recorders.messages[0].text.startsWith(QStringLiteral("Bitte im Gerätemanager")));
    }
};

QTEST_MAIN(TestUserHome)
#include "test_user_home.moc"
