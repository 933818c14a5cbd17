#include "platform/port_resolution.h"
#include "tests/support/pty_pair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    // Giving a device a COM number in a program folder the user may write to. Each
    // row: the links before (number -> "pty", "other", "missing" or "file" for a
    // plain file), whether the pty has a by-id name, the number given, the device
    // named ("pty", "link" for ports/COM1, "ttyfile" for a plain file), then the
    // links after (number -> where each points: "byid", "pty", "other", "missing",
    // "file") or the start of the refusal.
    void assignComNumber_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("byId");
        QTest::addColumn<int>("comNumber");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("refusal");

        QTest::newRow("first link, by-id name") << QStringList{} << true << 5 << "pty" << QStringList{"5=byid"} << "";
        QTest::newRow("no by-id name: the device") << QStringList{} << false << 5 << "pty" << QStringList{"5=pty"} << "";
        QTest::newRow("replaces the number's link")
            << QStringList{"5=other"} << false << 5 << "pty" << QStringList{"5=pty"} << "";
        QTest::newRow("replaces a dangling link")
            << QStringList{"5=missing"} << false << 5 << "pty" << QStringList{"5=pty"} << "";
        QTest::newRow("the device's other links go, others stay")
            << QStringList{"1=pty", "3=pty", "4=other"} << true << 16 << "pty" << QStringList{"4=other", "16=byid"} << "";
        QTest::newRow("named through a link")
            << QStringList{"1=pty"} << false << 2 << "link" << QStringList{"2=pty"} << "";
        QTest::newRow("same number again") << QStringList{"5=pty"} << false << 5 << "pty" << QStringList{"5=pty"} << "";
        QTest::newRow("0 refused") << QStringList{"5=other"} << false << 0 << "pty" << QStringList{"5=other"}
                                   << "Die COM-Nummer muss zwischen 1 und 16";
        QTest::newRow("17 refused") << QStringList{} << false << 17 << "pty" << QStringList{}
                                    << "Die COM-Nummer muss zwischen 1 und 16";
        QTest::newRow("plain file is no device") << QStringList{} << false << 5 << "ttyfile" << QStringList{}
                                                 << "„";
        QTest::newRow("missing device") << QStringList{} << false << 5 << "/dev/ttyACM99" << QStringList{}
                                        << "„/dev/ttyACM99“ ist keine vorhandene Schnittstelle.";
        QTest::newRow("a file named COM5 is kept") << QStringList{"5=file"} << false << 5 << "pty"
                                                   << QStringList{"5=file"} << "„";
    }
    void assignComNumber()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, byId);
        QFETCH(int, comNumber);
        QFETCH(QString, device);
        QFETCH(QStringList, after);
        QFETCH(QString, refusal);

        test::PtyPair pty, other;
        QVERIFY2(pty.isValid() && other.isValid(), qPrintable(pty.errorString()));
        QTemporaryDir folder, byIdFolder;
        QVERIFY(folder.isValid() && byIdFolder.isValid());
        const QString byIdName = byIdFolder.filePath(QStringLiteral("usb-TEMBO_Gauge_0042-if00"));
        if (byId)
            QVERIFY(QFile::link(pty.slavePath(), byIdName));
        QVERIFY(QFile::link(other.slavePath(), byIdFolder.filePath(QStringLiteral("usb-Other_0001-if00"))));
        const QString plainFile = folder.filePath(QStringLiteral("ttyfile"));
        QVERIFY(QFile(plainFile).open(QIODevice::WriteOnly));

        const QMap<QString, QString> targets{{"pty", pty.slavePath()},
                                             {"other", other.slavePath()},
                                             {"missing", folder.filePath(QStringLiteral("gone"))},
                                             {"byid", byIdName}};
        for (const QString &link : std::as_const(before)) {
            const int n = link.section(u'=', 0, 0).toInt();
            const QString what = link.section(u'=', 1);
            if (what == u"file") {
                QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("ports")));
                QFile file(folder.filePath(QStringLiteral("ports/COM%1").arg(n)));
                QVERIFY(file.open(QIODevice::WriteOnly));
            } else {
                QVERIFY(makeLink(folder.path(), n, targets.value(what)));
            }
        }
        if (device == u"pty")
            device = pty.slavePath();
        else if (device == u"link")
            device = folder.filePath(QStringLiteral("ports/COM1"));
        else if (device == u"ttyfile")
            device = plainFile;

        ComAssignment made;
        const auto reason = kalvento::assignComNumber(comNumber, device, folder.path(), &made, byIdFolder.path());
        if (refusal.isEmpty()) {
            QVERIFY2(!reason, qPrintable(reason.value_or(QString())));
            QCOMPARE(made.link, folder.filePath(QStringLiteral("ports/COM%1").arg(comNumber)));
            QCOMPARE(made.target, byId ? byIdName : pty.slavePath());
            QCOMPARE(comNumberOf(pty.slavePath(), folder.path()), comNumber);
        } else {
            QVERIFY(reason);
            QVERIFY2(reason->startsWith(refusal), qPrintable(*reason));
        }

        QStringList links;
        const QDir ports(folder.filePath(QStringLiteral("ports")));
        const auto entries = ports.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            const QString where = entry.isSymLink() ? targets.key(entry.symLinkTarget(), entry.symLinkTarget())
                                                    : QStringLiteral("file");
            links << entry.fileName().mid(3) + u'=' + where;
        }
        std::sort(links.begin(), links.end(), [](const QString &a, const QString &b) {
            return a.section(u'=', 0, 0).toInt() < b.section(u'=', 0, 0).toInt();
        });
        QCOMPARE(links, after);
    }

    void systemDevicesGetTheirNumber()
    {
        // The serial devices of this machine and two ptys linked as COM2 and COM4
        // (so that a machine without serial devices checks something): each
        // device the mapping reaches carries every number that maps back to it.
        kalvento::test::PtyPair first, second;
        QVERIFY2(first.isValid() && second.isValid(), qPrintable(first.errorString()));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(makeLink(folder.path(), 2, first.slavePath()));
        QVERIFY(makeLink(folder.path(), 4, second.slavePath()));
        const QList<SerialDeviceInfo> devices = serialDevices(folder.path());
        int reached = 0;
        QSet<QString> locations;
        for (const SerialDeviceInfo &device : devices) {
            locations.insert(device.systemLocation);
            QCOMPARE(device.comNumber, device.comNumbers.value(0));
            for (int number : device.comNumbers) {
                QCOMPARE(QFileInfo(kalvento::portDevice(number, folder.path())).canonicalFilePath(),
                         device.systemLocation);
                ++reached;
            }
        }
        QVERIFY(locations.contains(QFileInfo(first.slavePath()).canonicalFilePath()));
        QVERIFY(locations.contains(QFileInfo(second.slavePath()).canonicalFilePath()));
        QVERIFY2(reached >= 2, "the two ptys map back");
    }
};

QTEST_GUILESS_MAIN(TestPortResolution)
#include "test_port_resolution.moc"
