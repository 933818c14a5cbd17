// The inspection report read back as a user's PDF reader reads it (pdftotext):
// the head, the overall verdict on the first page, every block's figures and
// failed conditions, the appendix with every reading as sent, "Seite n von m".

#include "report_fixture.h"
#include "tests/support/pdf_text.h"

#include "core/line_store.h"
#include "reports/inspection_report.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvento;
using namespace kalvento::evaluation;
using namespace kalvento::test;

namespace {

// A number as the report writes it: a decimal comma.
QString comma(double value, int decimals) { return QString::number(value, 'f', decimals).replace('.', ','); }

RuleLimits iso19840(double nominal)
{
    RuleLimits limits;
    limits.rule = RuleKind::Iso19840;
    limits.nominal = nominal;
    return limits;
}

struct Written {
    PdfPages pdf;
    Evaluation evaluation;
};

Written writeAndRead(const QTemporaryDir &dir, const QList<QByteArray> &lines, const RuleLimits &limits,
                     const ReportHead &head = {})
{
    const LineStore entries(lines);
    Written written{{}, evaluate(entries, limits)};
    const QString path = dir.filePath(QStringLiteral("Prüfbericht.pdf"));
    QFile::remove(path);
    if (const auto failure = writeReportPdf(path, ReportInput{written.evaluation, entries, head}))
        written.pdf.error = failure->reason;
    else
        written.pdf = readPdfPages(path);
    return written;
}

// Block 1 passes ISO 19840 at NDFT 40; block 2 fails it on all three counts:
// its mean, a reading below 80 % and too many readings between 80 % and NDFT.
const QList<double> kGood = {41.4, 43.0, 39.8, 45.2, 42.6, 44.1, 40.9, 46.3, 41.7, 43.8};
const QList<double> kBad = {38.2, 36.5, 30.1, 41.0, 37.7};

} // namespace

class TestInspectionReport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void verdictFiguresAndReasons_data()
    {
        QTest::addColumn<bool>("withRule");
        QTest::addColumn<QString>("overall");
        QTest::addColumn<QStringList>("blockVerdicts");

        QTest::newRow("no rule") << false << "Gesamtergebnis: keine Bewertung" << QStringList{"Block 1", "Block 2"};
        QTest::newRow("iso19840, block 2 fails")
            << true << "Gesamtergebnis: nicht bestanden" << QStringList{"Block 1 – bestanden", "Block 2 – nicht bestanden"};
    }
    void verdictFiguresAndReasons()
    {
        QFETCH(bool, withRule);
        QFETCH(QString, overall);
        QFETCH(QStringList, blockVerdicts);

        const Written w = writeAndRead(dir, printout({{kGood, 1}, {kBad, 0}}), withRule ? iso19840(40) : RuleLimits{});
        QVERIFY2(w.pdf.ok, qPrintable(w.pdf.error));
        const QString text = w.pdf.flat();

        QVERIFY2(w.pdf.pages.constFirst().simplified().contains(overall), qPrintable(w.pdf.pages.constFirst()));
        for (const QString &b : blockVerdicts)
            QVERIFY2(text.contains(b), qPrintable(b));
        // the figures, computed here: mean and s with one decimal more than the readings
        for (const QList<double> &values : {kGood, kBad}) {
            QVERIFY2(text.contains(comma(meanOf(values), 2) + QStringLiteral(" µm")), qPrintable(comma(meanOf(values), 2)));
            QVERIFY(text.contains(comma(deviationOf(values), 2) + QStringLiteral(" µm")));
            const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
            QVERIFY(text.contains(comma(*lo, 1) + QStringLiteral(" µm")));
            QVERIFY(text.contains(comma(*hi - *lo, 1) + QStringLiteral(" µm")));
        }
        // the gauge's own figures beside ours
        QVERIFY(text.contains(QStringLiteral("vom Gerät")));
        QVERIFY(text.contains(comma(meanOf(kGood), 1) + QStringLiteral(" µm")));

        // every failed condition in words, with its numbers
        int reasons = 0;
        for (const BlockResult &block : w.evaluation.blocks)
            for (const QString &reason : block.verdict.reasons) {
                ++reasons;
                QVERIFY2(text.contains(reason.simplified()), qPrintable(reason));
            }
        QCOMPARE(reasons, withRule ? 3 : 0);
        QCOMPARE(text.contains(QStringLiteral("Nicht erfüllt")), withRule);
        QVERIFY(text.contains(withRule ? QStringLiteral("ISO 19840: NDFT 40 µm") : QStringLiteral("keine Regel")));
    }

    void headFieldsAndToday()
    {
        ReportHead head;
        head[ReportField::Order] = QStringLiteral("Brücke Nord, Träger 4");
        head[ReportField::Place] = QStringLiteral("Halle 2");
        head[ReportField::Inspector] = QStringLiteral("M. Köhler");
        head[ReportField::Instrument] = QStringLiteral("TEMBO-SCAN FN");
        head[ReportField::Probe] = QStringLiteral("F1 <Nr. 17>");
        head[ReportField::Remark] = QStringLiteral("Zweite Lage & Deckschicht");
        const Written w = writeAndRead(dir, printout({{kGood, 0}}), iso19840(40), head);
        QVERIFY2(w.pdf.ok, qPrintable(w.pdf.error));
        const QString first = w.pdf.pages.constFirst().simplified();
        for (ReportField field : kReportFields) {
            QVERIFY2(first.contains(reportFieldCaption(field)), qPrintable(reportFieldCaption(field)));
            if (field != ReportField::Date)
                QVERIFY2(first.contains(head[field]), qPrintable(head[field]));
        }
        QVERIFY2(first.contains(todayText()), "an empty date is today's");
        QVERIFY(first.contains(QStringLiteral("Gesamtergebnis: bestanden")));
        QVERIFY(first.contains(QStringLiteral("1 von 1 Block bestanden")));
    }

    // Each reading as the instrument sent it, 0xB5 shown as µ, invalid ones too,
    // numbered as the chart numbers them.
    void appendixShowsEveryReadingAsSent()
    {
        const QList<QByteArray> lines = printout({{kGood, 2}, {kBad, 0}});
        const Written w = writeAndRead(dir, lines, iso19840(40));
        QVERIFY2(w.pdf.ok, qPrintable(w.pdf.error));
        qsizetype start = -1;
        for (qsizetype p = 0; p < w.pdf.pages.size() && start < 0; ++p)
            if (w.pdf.pages[p].contains(QStringLiteral("Anhang: Messwerte wie vom Gerät gesendet")))
                start = p;
        QVERIFY(start > 0);
        const QString appendix = w.pdf.pages.mid(start).join(QLatin1Char('\n'));
        int shown = 0;
        for (const QByteArray &line : lines) {
            if (!line.contains("\xb5m") || !std::isdigit(static_cast<unsigned char>(line.trimmed().front())))
                continue;
            // "   3      39.8 µm" printed after its number in the block
            const QString entry = QString::fromLatin1(line).simplified();
            static const QRegularExpression row(QStringLiteral("(\\d+) +(\\d+ +[\\d.]+ µm)"));
            bool found = false;
            for (auto it = row.globalMatch(appendix); it.hasNext();) {
                const auto m = it.next();
                if (m.captured(2).simplified() == entry && m.captured(1) == entry.section(' ', 0, 0))
                    found = true;
            }
            QVERIFY2(found, qPrintable(entry));
            ++shown;
        }
        QCOMPARE(shown, kGood.size() + kBad.size());
        int invalid = 0;
        static const QRegularExpression dashes(QStringLiteral("– +--- +F1"));
        for (auto it = dashes.globalMatch(appendix); it.hasNext(); it.next())
            ++invalid;
        QCOMPARE(invalid, 2);
        QVERIFY(appendix.contains(QStringLiteral("Block 1 – 10 Messwerte, 2 ungültig")));
    }

    // Many readings: every page says which of how many it is, and the appendix
    // holds all of them.
    void pageNumbersOnEveryPage()
    {
        const Written w = writeAndRead(dir, printout({{readingsAround(60, 700, 9), 0}, {readingsAround(55, 300, 6), 3}, {kBad, 0}}),
                                       iso19840(50));
        QVERIFY2(w.pdf.ok, qPrintable(w.pdf.error));
        QVERIFY(w.pdf.pageCount >= 4);
        QCOMPARE(w.pdf.pages.size(), w.pdf.pageCount);
        for (int p = 0; p < w.pdf.pageCount; ++p)
            QVERIFY2(w.pdf.pages[p].contains(QStringLiteral("Seite %1 von %2").arg(p + 1).arg(w.pdf.pageCount)),
                     qPrintable(QString::number(p + 1)));
        const QString text = w.pdf.pages.join(QLatin1Char('\n'));
        static const QRegularExpression reading(QStringLiteral("\\d+ +\\d+ +\\d+\\.\\d µm"));
        int readings = 0;
        for (auto it = reading.globalMatch(text); it.hasNext(); it.next())
            ++readings;
        QCOMPARE(readings, 700 + 300 + kBad.size());
        QVERIFY(text.contains(QStringLiteral("Block 1 (Fortsetzung)")));
    }

    void emptyListSaysSo()
    {
        const Written w = writeAndRead(dir, {"TEMBO-SCAN FN", "16.02.2012"}, iso19840(40));
        QVERIFY2(w.pdf.ok, qPrintable(w.pdf.error));
        QCOMPARE(w.pdf.pageCount, 1);
        QVERIFY(w.pdf.flat().contains(QStringLiteral("Gesamtergebnis: nicht bestanden")));
        QVERIFY(w.pdf.flat().contains(QStringLiteral("Die Liste enthält keine Messwerte.")));
    }

    void failedWriteNamesTheReason()
    {
        const LineStore entries(printout({{kGood, 0}}));
        const Evaluation evaluation = evaluate(entries, {});
        const auto failure = writeReportPdf(dir.filePath(QStringLiteral("fehlt/Prüfbericht.pdf")), ReportInput{evaluation, entries, {}});
        QVERIFY(failure);
        QVERIFY(!failure->reason.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("fehlt/Prüfbericht.pdf"))));
    }

    void fieldNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("field"); // -1: none
        QTest::newRow("auftrag") << "auftrag" << int(ReportField::Order);
        QTest::newRow("Objekt") << "Objekt" << int(ReportField::Order);
        QTest::newRow("prüfort") << "prüfort" << int(ReportField::Place);
        QTest::newRow("PRUEFER") << "PRUEFER" << int(ReportField::Inspector);
        QTest::newRow("Messgerät") << "Messgerät" << int(ReportField::Instrument);
        QTest::newRow("sonde") << "sonde" << int(ReportField::Probe);
        QTest::newRow("datum") << "datum" << int(ReportField::Date);
        QTest::newRow("bemerkung") << "bemerkung" << int(ReportField::Remark);
        QTest::newRow("regel is no field") << "regel" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void fieldNames()
    {
        QFETCH(QString, key);
        QFETCH(int, field);
        const auto found = reportFieldFromKey(key);
        QCOMPARE(found ? int(*found) : -1, field);
        if (found)
            QCOMPARE(reportFieldFromKey(reportFieldKey(*found)), found);
    }
};

QTEST_MAIN(TestInspectionReport)
#include "test_inspection_report.moc"
