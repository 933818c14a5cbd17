// kalvento-cli stats --report: the inspection report as a PDF from the tool, on a
// machine without a display, with the head's fields from --field; its usage errors
// and a report that cannot be written.

#include "cli_process.h"
#include "tests/support/pdf_text.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvento::test;

namespace {

// The tool without a display: no DISPLAY, no platform chosen.
StatsRun runWithoutDisplay(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    return runStats(arguments, {}, environment);
}

} // namespace

class TestCliReport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // tests/cli/fixtures/inspection.mes: block 1 fails ISO 19840 at NDFT 40 on the
    // readings between 80 % and NDFT, block 2 on a reading below 80 %.
    void reportWithFields()
    {
        const QString path = dir.filePath(QStringLiteral("Prüfbericht Brücke.pdf"));
        const StatsRun run = runWithoutDisplay({fixturePath(QStringLiteral("inspection.mes")), "--rule", "iso19840", "--nominal", "40",
                                  "--report", path, "--field", "auftrag=Brücke Nord", "--field", "Prüfer=M. Köhler",
                                  "--field=datum=03.02.2026", "--field", "bemerkung=a=b", "--field", "auftrag=Brücke Süd"});
        QCOMPARE(run.exitCode, 5);
        QVERIFY2(run.out.contains("Ergebnis: nicht bestanden"), run.out); // the table as without a report
        const PdfPages pdf = readPdfPages(path);
        QVERIFY2(pdf.ok, qPrintable(pdf.error + QString::fromUtf8(run.err)));
        const QString first = pdf.pages.constFirst().simplified();
        for (const char *text : {"Prüfbericht", "Auftrag / Objekt Brücke Süd", "Prüfer M. Köhler", "Datum 03.02.2026",
                                 "Bemerkung a=b", "ISO 19840: NDFT 40 µm", "Gesamtergebnis: nicht bestanden"})
            QVERIFY2(first.contains(QString::fromUtf8(text)), text);
        const QString text = pdf.flat();
        QVERIFY(text.contains(QStringLiteral("1 Messwert unter 80 % der NDFT (32 µm), kleinster 30,1 µm.")));
        QVERIFY(text.contains(QStringLiteral("Gerät: Mittelwert 45,0 µm, berechnet 44,20 µm.")));
        QVERIFY(text.contains(QStringLiteral("41,4 µm")) && text.contains(QStringLiteral("41,13 µm")));
        QVERIFY(text.contains(QStringLiteral("Seite %1 von %1").arg(pdf.pageCount)));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("field without report") << QStringList{"--field", "sonde=F1"} << "--field gilt nur zusammen mit --report.";
        QTest::newRow("unknown field") << QStringList{"--report", "x.pdf", "--field", "regel=ISO"} << "Ungültiges Feld „regel=ISO“";
        QTest::newRow("field without =") << QStringList{"--report", "x.pdf", "--field", "sonde"} << "Ungültiges Feld „sonde“";
        QTest::newRow("report without file") << QStringList{"--report"} << "Zur Option --report fehlt der Wert.";
        QTest::newRow("report twice") << QStringList{"--report", "a.pdf", "--report", "b.pdf"} << "mehrfach";
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const StatsRun run = runWithoutDisplay(QStringList{fixturePath(QStringLiteral("inspection.mes"))} + arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err);
        QVERIFY(run.out.isEmpty());
    }

    void reportThatCannotBeWritten()
    {
        const QString path = dir.filePath(QStringLiteral("fehlt/Bericht.pdf"));
        const StatsRun run = runWithoutDisplay({fixturePath(QStringLiteral("inspection.mes")), "--report", path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.contains("Block"));
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.contains(QStringLiteral("kalvento-cli: Der Prüfbericht „%1“ kann nicht geschrieben werden: ").arg(path)), run.err);
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestCliReport)
#include "test_cli_report.moc"
