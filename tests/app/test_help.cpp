// Opening the help page, and the pictures and files the program ships beside it.
#include "platform/shell_open.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kalvento;

class TestHelp : public QObject
{
    Q_OBJECT

private:
    QStringList opened;

    // Creates the file (and its folders) under the given root; returns its full path.
    static QString makeFile(const QString &root, const QString &relative)
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("<html></html>\n");
        return path;
    }

    // A desktop opener in place of xdg-open: it notes what it was given in a file
    // beside it and ends with the given code (3 is xdg-open's "no program for this").
    struct FakeOpener {
        QTemporaryDir dir;
        QByteArray oldPath = qgetenv("PATH");
        explicit FakeOpener(int exitCode, bool present = true)
        {
            if (present) {
                QFile script(dir.filePath("xdg-open"));
                script.open(QIODevice::WriteOnly);
                script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1/given'\nexit %2\n")
                                 .arg(dir.path())
                                 .arg(exitCode)
                                 .toUtf8());
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
            // Only the stand-in is on the path: no browser either.
            qputenv("PATH", dir.path().toLocal8Bit());
            qunsetenv("BROWSER");
            qunsetenv("DEFAULT_BROWSER");
        }
        ~FakeOpener() { qputenv("PATH", oldPath); }
        QString given() const
        {
            QFile f(dir.filePath("given"));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }
    };

    // Opens path without the hook, the way the program does, through a stand-in
    // opener; returns what the opener was given and whether failure was reported.
    static std::pair<QString, bool> openThroughDesktop(const QString &path, int exitCode = 0)
    {
        setOpenDocumentHook({});
        FakeOpener opener(exitCode);
        bool failed = false;
        openDocument(path, [&failed] { failed = true; });
        // the opener ends quickly; what it leaves behind tells the rest
        for (int i = 0; i < 500 && !failed && opener.given().isEmpty() && QFileInfo::exists(path); ++i)
            QTest::qWait(10);
        QTest::qWait(50);
        return {opener.given(), failed};
    }

    static QString programFolder() { return qEnvironmentVariable("KALVENTO_BIN_DIR"); }
    static QString sourceFolder() { return qEnvironmentVariable("KALVENTO_SOURCE_DIR"); }

private slots:
    void init()
    {
        opened.clear();
        setOpenDocumentHook([this](const QString &path) {
            opened.append(path);
            return true;
        });
    }
    void cleanup() { setOpenDocumentHook({}); }

    void pathReachesBrowserUnchanged_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("plain") << "prog/HTML_Help/Kalvento_Help_D.html";
        QTest::newRow("blanks") << "Meine Programme/KALVENTO 16/HTML_Help/Kalvento_Help_D.html";
        QTest::newRow("umlauts") << "Prüfstand Größe/Maße/HTML_Help/Kalvento_Help_D.html";
        QTest::newRow("blanks at the ends, percent, hash")
            << " Werk 100% #2 /HTML_Help/Kalvento_Help_D.html";
        QTest::newRow("beyond latin-1") << "Отчёт Ελληνικά 測定/HTML_Help/Kalvento_Help_D.html";
    }
    void pathReachesBrowserUnchanged()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = makeFile(dir.path(), relative);
        QVERIFY(QFileInfo::exists(page));

        openDocument(page);
        QCOMPARE(opened, QStringList{page});

        // Without the hook the same path travels as a file URL to the desktop's
        // opener, and what it is given parses back to the very same file.
        const auto [given, failed] = openThroughDesktop(page);
        QVERIFY(!failed);
        const QUrl url(given);
        QVERIFY2(url.isLocalFile(), qPrintable(given));
        QCOMPARE(url.toLocalFile(), page);
    }

    // The desktop's answer decides: an opener that ends in failure (no program for
    // the page), and no opener and no browser at all, are reported; success is not.
    void desktopThatCannotOpenIsReported_data()
    {
        QTest::addColumn<bool>("openerPresent");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("reported");
        QTest::newRow("opener succeeds") << true << 0 << false;
        QTest::newRow("opener finds no program") << true << 3 << true;
        QTest::newRow("opener's action fails") << true << 4 << true;
        QTest::newRow("no opener, no browser") << false << 0 << true;
    }
    void desktopThatCannotOpenIsReported()
    {
        QFETCH(bool, openerPresent);
        QFETCH(int, exitCode);
        QFETCH(bool, reported);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = makeFile(dir.path(), "HTML_Help/Kalvento_Help_D.html");

        setOpenDocumentHook({});
        FakeOpener opener(exitCode, openerPresent);
        int failures = 0;
        openDocument(page, [&failures] { ++failures; });
        if (reported)
            QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 5000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!opener.given().isEmpty(), 5000);
        QTest::qWait(100); // and only once
        QCOMPARE(failures, reported ? 1 : 0);
        if (openerPresent)
            QCOMPARE(QUrl(opener.given()).toLocalFile(), page);
    }

    void relativePathOpensAsAbsoluteUrl()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = makeFile(dir.path(), "HTML_Help/Kalvento_Help_D.html");
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));

        const QString given = openThroughDesktop(QStringLiteral("HTML_Help/Kalvento_Help_D.html")).first;
        QDir::setCurrent(before);

        QCOMPARE(QFileInfo(QUrl(given).toLocalFile()).canonicalFilePath(), QFileInfo(page).canonicalFilePath());
    }

    void eachRequestOpensOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = makeFile(dir.path(), "HTML_Help/Kalvento_Help_D.html");
        openDocument(page);
        openDocument(page);
        QCOMPARE(opened, (QStringList{page, page}));
    }

    void missingPageOpensNothing_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("requested");
        QTest::newRow("page missing") << "HTML_Help/other.html" << "HTML_Help/Kalvento_Help_D.html";
        QTest::newRow("folder missing") << "mes/x.mes" << "HTML_Help/Kalvento_Help_D.html";
        QTest::newRow("name differs in case") << "HTML_Help/kalvento_help_d.html"
                                              << "HTML_Help/Kalvento_Help_D.html";
        QTest::newRow("empty path") << "HTML_Help/Kalvento_Help_D.html" << "";
    }
    void missingPageOpensNothing()
    {
        QFETCH(QString, existing);
        QFETCH(QString, requested);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(!makeFile(dir.path(), existing).isEmpty());
        const QString path = requested.isEmpty() ? QString() : dir.filePath(requested);

        bool failed = false;
        openDocument(path, [&failed] { failed = true; });
        QVERIFY(opened.isEmpty());
        const auto [given, failedThrough] = openThroughDesktop(path);
        QVERIFY(given.isEmpty());
        QVERIFY(!failed && !failedThrough); // and says nothing
    }

    void picturesLoadAtTheirSizes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("maxColours"); // 0: any

        QTest::newRow("product photograph") << ":/images/product.jpg" << QByteArray("jpeg") << QSize(600, 421) << 0;
        QTest::newRow("logo") << ":/images/logo.gif" << QByteArray("gif") << QSize(80, 76) << 256;
        QTest::newRow("help symbol") << ":/images/help.png" << QByteArray("png") << QSize(24, 23) << 2;
        QTest::newRow("window icon") << ":/images/window_icon.png" << QByteArray("png") << QSize(32, 32) << 16;
        QTest::newRow("usb plug") << ":/images/usb_plug.jpg" << QByteArray("jpeg") << QSize(170, 110) << 0;
        QTest::newRow("minimized icon") << ":/images/kesa3.ico" << QByteArray("ico") << QSize(32, 32) << 16;
        QTest::newRow("minimized icon in the program folder")
            << programFolder() + "/HTML_Help/kesa3.ico" << QByteArray("ico") << QSize(32, 32) << 16;
    }
    void picturesLoadAtTheirSizes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(int, maxColours);

        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(path + ": " + reader.errorString()));
        QCOMPARE(image.size(), size);

        // A photograph that decodes to one flat colour is a broken picture.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() >= 2, qPrintable(path));
        if (maxColours > 0)
            QVERIFY2(colours.size() <= maxColours,
                     qPrintable(QStringLiteral("%1 has %2 colours").arg(path).arg(colours.size())));
    }

    void helpSymbolIsBlackAndWhite()
    {
        const QImage image(QStringLiteral(":/images/help.png"));
        QVERIFY(!image.isNull());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                QVERIFY2(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255),
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    // The page in the program folder, and every local file it points to beside it.
    void helpPageIsCompleteInProgramFolder()
    {
        const QString helpDir = programFolder() + QStringLiteral("/HTML_Help");
        QFile page(helpDir + QStringLiteral("/Kalvento_Help_D.html"));
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
        const QByteArray bytes = page.readAll();

        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        QVERIFY2(!utf8.hasError(), "the page is not valid UTF-8");
        QVERIFY(text.contains(QStringLiteral("<meta charset=\"utf-8\">"), Qt::CaseInsensitive));
        QVERIFY(text.contains(QStringLiteral("lang=\"de\"")));
        QVERIFY(text.trimmed().endsWith(QStringLiteral("</html>")));

        // Links within the page name anchors that exist; other references are local
        // files that were copied beside it.
        static const QRegularExpression ref(QStringLiteral("(?:src|href)=\"([^\"]*)\""));
        static const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]*)\""));
        QSet<QString> ids;
        for (const auto &m : id.globalMatch(text))
            ids.insert(m.captured(1));
        int anchors = 0;
        for (const auto &m : ref.globalMatch(text)) {
            const QString target = m.captured(1);
            QVERIFY2(!target.isEmpty(), "empty reference");
            if (target.startsWith(QLatin1Char('#'))) {
                QVERIFY2(ids.contains(target.mid(1)), qPrintable("no anchor " + target));
                ++anchors;
            } else if (target.startsWith(QStringLiteral("mailto:"))
                       || target.startsWith(QStringLiteral("https://"))) {
                continue;
            } else {
                QVERIFY2(QFileInfo::exists(helpDir + QLatin1Char('/') + target),
                         qPrintable("missing beside the page: " + target));
            }
        }
        QVERIFY(anchors > 0);
    }

    void contactBlockHasEightLines()
    {
        QFile f(sourceFolder() + QStringLiteral("/resources/contact.txt"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QByteArray bytes = f.readAll();
        // Eight non-empty lines, each ended by CR LF, and no lone CR or LF.
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count("\r\n"), 8);
        QCOMPARE(bytes.count('\r'), 8);
        QCOMPARE(bytes.count('\n'), 8);
        QVERIFY(!bytes.startsWith("\r\n"));
        QVERIFY(!bytes.contains("\r\n\r\n"));
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        QVERIFY(!utf8.hasError());
        QVERIFY(text.contains(QStringLiteral("Vertrieb und Service")));
    }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
