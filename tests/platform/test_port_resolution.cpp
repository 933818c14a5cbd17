#include "platform/port_resolution.h"
#include "tests/support/pty_pair.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvento;

namespace {

bool makeLink(const QString &folder, int comNumber, const QString &target)
{
    QDir(folder).mkpath(QStringLiteral("ports"));
    return QFile::link(target, QDir(folder).filePath(QStringLiteral("ports/COM%1").arg(comNumber)));
}

} // namespace

class TestPortResolution : public QObject {
    Q_OBJECT
private slots:
    // Each row: the links in ports/ (COM number -> target, "missing" for a dangling
    // link), the /dev/ttyUSB devices present, the COM number asked, the device.
    void portDevice_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("usbPresent");
        QTest::addColumn<int>("comNumber");
        QTest::addColumn<QString>("expected"); // "LINK" stands for the link's own path

        QTest::newRow("nothing: serial port") << QStringList{} << QStringList{} << 1 << "/dev/ttyS0";
        QTest::newRow("COM 12: ttyS11") << QStringList{} << QStringList{} << 12 << "/dev/ttyS11";
        QTest::newRow("USB adapter present") << QStringList{} << QStringList{"/dev/ttyUSB2"} << 3 << "/dev/ttyUSB2";
        QTest::newRow("other USB adapter only") << QStringList{} << QStringList{"/dev/ttyUSB0"} << 3 << "/dev/ttyS2";
        QTest::newRow("link wins over USB") << QStringList{"3=/dev/ttyUSB0"} << QStringList{"/dev/ttyUSB2"} << 3 << "LINK";
        QTest::newRow("link of another number") << QStringList{"4=/dev/ttyUSB0"} << QStringList{} << 3 << "/dev/ttyS2";
        QTest::newRow("dangling link still counts") << QStringList{"2=missing"} << QStringList{"/dev/ttyUSB1"} << 2 << "LINK";
        QTest::newRow("COM 0") << QStringList{} << QStringList{"/dev/ttyUSB0"} << 0 << "";
        QTest::newRow("negative") << QStringList{"1=/dev/ttyUSB0"} << QStringList{} << -1 << "";
    }
    void portDevice()
    {
        QFETCH(QStringList, links);
        QFETCH(QStringList, usbPresent);
        QFETCH(int, comNumber);
        QFETCH(QString, expected);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QString &link : std::as_const(links)) {
            const int n = link.section(u'=', 0, 0).toInt();
            QString target = link.section(u'=', 1);
            if (target == u"missing")
                target = folder.filePath(QStringLiteral("gone"));
            QVERIFY(makeLink(folder.path(), n, target));
        }
        if (expected == u"LINK")
            expected = folder.filePath(QStringLiteral("ports/COM%1").arg(comNumber));

        QStringList asked;
        const QString device = kalvento::portDevice(comNumber, folder.path(), [&](const QString &path) {
            asked.append(path);
            return usbPresent.contains(path);
        });
        QCOMPARE(device, expected);
        // Only the USB device of this number is looked for, and only when no link names it.
        for (const QString &path : std::as_const(asked))
            QCOMPARE(path, QStringLiteral("/dev/ttyUSB%1").arg(comNumber - 1));
    }

    void linkToPtyIsReachable()
    {
        test::PtyPair pty;
        QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(makeLink(folder.path(), 7, pty.slavePath()));
        QVERIFY(makeLink(folder.path(), 5, pty.slavePath()));
        QVERIFY(makeLink(folder.path(), 9, folder.filePath(QStringLiteral("gone"))));

        QCOMPARE(kalvento::portDevice(5, folder.path()), folder.filePath(QStringLiteral("ports/COM5")));
        // Two links to one device: the lowest number reaches it.
        QCOMPARE(comNumberOf(pty.slavePath(), folder.path()), 5);
        QCOMPARE(comNumberOf(folder.filePath(QStringLiteral("ports/COM7")), folder.path()), 5);
        QCOMPARE(comNumberOf(QStringLiteral("/dev/pts/no-such-pty"), folder.path()), 0);

        const QList<SerialDeviceInfo> devices = serialDevices(folder.path());
        int found = 0;
        QSet<QString> locations;
        for (const SerialDeviceInfo &device : devices) {
            QVERIFY2(!locations.contains(device.systemLocation), qPrintable(device.systemLocation));
            locations.insert(device.systemLocation);
            QVERIFY2(!device.systemLocation.endsWith(u"gone"), "a dangling link is no device");
            if (device.systemLocation == pty.slavePath()) {
                ++found;
                QCOMPARE(device.comNumber, 5);
                QCOMPARE(device.description, QStringLiteral("Pseudo-Terminal"));
                QVERIFY(!device.vendorId);
            }
        }
        QCOMPARE(found, 1);
        // Reachable devices come first, in COM order.
        int last = 0;
        bool unreachableSeen = false;
        for (const SerialDeviceInfo &device : devices) {
            if (device.comNumber == 0) {
                unreachableSeen = true;
                continue;
            }
            QVERIFY(!unreachableSeen);
            QVERIFY(device.comNumber > last);
            last = device.comNumber;
        }
    }

    void systemDevicesGetTheirNumber()
    {
        // Whatever serial devices this machine has: each one the mapping reaches
        // carries the number that maps back to it.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QList<SerialDeviceInfo> devices = serialDevices(folder.path());
        for (const SerialDeviceInfo &device : devices) {
            if (device.comNumber > 0)
                QCOMPARE(QFileInfo(kalvento::portDevice(device.comNumber, folder.path())).canonicalFilePath(),
                         device.systemLocation);
        }
    }
};

QTEST_GUILESS_MAIN(TestPortResolution)
#include "test_port_resolution.moc"
