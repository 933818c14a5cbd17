// "Auswertung": the Statistik window beside the main window (figures per block,
// the rule entered, the verdict in words and colour, the chart), how it follows the
// list, the lock during transfers, and the inspection report it saves and prints.

#include "window_fixture.h"

#include "app/report_dialog.h"
#include "app/statistics_window.h"
#include "documents/data_list_model.h"
#include "documents/list_printout.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/sim_process.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace kalvento;
using namespace kalvento::test;

namespace {

QString comma(double value, int decimals) { return QString::number(value, 'f', decimals).replace('.', ','); }

// Block 1 passes ISO 19840 at NDFT 40, block 2 fails it.
const QList<double> kGood = {41.4, 43.0, 39.8, 45.2, 42.6, 44.1, 40.9, 46.3, 41.7, 43.8};
const QList<double> kBad = {38.2, 36.5, 30.1, 41.0, 37.7};

StatisticsWindow *openStatistics(MainWindow &window)
{
    item(window, "mnuStatistik")->trigger();
    return window.findChild<StatisticsWindow *>(QStringLiteral("Statistik"));
}

QString cell(StatisticsWindow &s, int row, int column)
{
    const QAbstractItemModel *model = s.findChild<QTableView *>(QStringLiteral("blocks"))->model();
    return model->index(row, column).data().toString();
}

int rows(StatisticsWindow &s) { return s.findChild<QTableView *>(QStringLiteral("blocks"))->model()->rowCount(); }

void enterRule(StatisticsWindow &s, const QString &rule, const QString &nominal = {}, const QString &minimum = {},
               const QString &maximum = {})
{
    auto *combo = s.findChild<QComboBox *>(QStringLiteral("rule"));
    combo->setCurrentIndex(combo->findData(rule));
    const std::pair<const char *, QString> fields[] = {{"nominal", nominal}, {"minimum", minimum}, {"maximum", maximum}};
    for (const auto &[name, text] : fields) {
        auto *edit = s.findChild<QLineEdit *>(QLatin1String(name));
        edit->clear();
        QTest::keyClicks(edit, text); // typed as a user types
    }
}

QString verdictText(StatisticsWindow &s) { return s.findChild<QLabel *>(QStringLiteral("verdict"))->text(); }

// Pixels of the verdict drawn in a colour: green, red, or neither.
int pixelsNear(QLabel *label, const QColor &color)
{
    const QImage image = label->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue()) < 50)
                ++count;
        }
    return count;
}

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xC6, 0x28, 0x28);

// Answers the report's dialog: fills in the fields given and makes the choice.
struct ReportAnswer {
    ReportDialog::Choice choice = ReportDialog::Choice::Pdf;
    QList<std::pair<ReportField, QString>> fields;
    QList<ReportHead> shown; // the head each dialog offered
    int asked = 0;

    ReportAnswer()
    {
        ReportDialog::setAnswerer([this](ReportDialog &dialog) {
            ++asked;
            shown << dialog.head();
            for (const auto &[field, text] : fields)
                dialog.setField(field, text);
            return choice;
        });
    }
    ~ReportAnswer() { ReportDialog::setAnswerer({}); }
};

} // namespace

class TestStatisticsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowUnderTest> t;

private slots:
    void init()
    {
        t = std::make_unique<WindowUnderTest>();
        QVERIFY(t->startActive());
    }
    void cleanup()
    {
        PrintDialog::setAnswerer({});
        t.reset();
    }

    // A row per block, the figures computed here, beside the main window.
    void figuresPerBlockBesideTheMainWindow()
    {
        t->window->dataList().setLines(printout({{kGood, 2}, {kBad, 0}}));
        StatisticsWindow *s = openStatistics(*t->window);
        QVERIFY(s);
        QVERIFY(s->isVisible());
        QVERIFY(s->isWindow());
        QVERIFY2(s->frameGeometry().left() >= t->window->frameGeometry().right() - 1
                     || s->frameGeometry().right() >= t->window->screen()->availableGeometry().right() - 1,
                 "beside the main window, or at the screen's right edge");

        QCOMPARE(rows(*s), 2);
        const QStringList header = {"Block", "n", "Mittelwert", "s", "Min", "Max", "Spannweite", "VK %", "ungültig", "Ergebnis"};
        const QAbstractItemModel *model = s->findChild<QTableView *>(QStringLiteral("blocks"))->model();
        for (int c = 0; c < header.size(); ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), header[c]);

        const QList<QList<double>> blocks = {kGood, kBad};
        const int invalid[] = {2, 0};
        for (int r = 0; r < 2; ++r) {
            const QList<double> &v = blocks[r];
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            const double s_ = deviationOf(v);
            QCOMPARE(cell(*s, r, 0), QString::number(r + 1));
            QCOMPARE(cell(*s, r, 1), QString::number(v.size()));
            QCOMPARE(cell(*s, r, 2), comma(meanOf(v), 2) + " µm");
            QCOMPARE(cell(*s, r, 3), comma(s_, 2) + " µm");
            QCOMPARE(cell(*s, r, 4), comma(*lo, 1) + " µm");
            QCOMPARE(cell(*s, r, 5), comma(*hi, 1) + " µm");
            QCOMPARE(cell(*s, r, 6), comma(*hi - *lo, 1) + " µm");
            QCOMPARE(cell(*s, r, 7), comma(s_ / meanOf(v) * 100, 1));
            QCOMPARE(cell(*s, r, 8), QString::number(invalid[r]));
            QCOMPARE(cell(*s, r, 9), QStringLiteral("–"));
        }
        QCOMPARE(verdictText(*s), QStringLiteral("Keine Bewertung"));

        // the chart shows the selected block's readings
        auto *chart = s->findChild<QWidget *>(QStringLiteral("chart"));
        QVERIFY(chart && chart->isVisible());
        QCOMPARE(s->selectedBlock(), 0);
        s->selectBlock(1);
        QCOMPARE(s->selectedBlock(), 1);
        QVERIFY(s->findChild<QLabel *>(QStringLiteral("details"))->text().contains(QStringLiteral("Block 2")));

        // shown again, the same window comes back
        s->close();
        QCOMPARE(openStatistics(*t->window), s);
        QVERIFY(s->isVisible());
    }

    // The rule and its limits as typed: numbers with a comma or a point, the verdict
    // in words and colour, a text that is no number named and never judged by.
    void ruleEntryGivesTheVerdict_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("nominal");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("blockResults");

        const QString pass = QStringLiteral("Ergebnis: bestanden");
        const QString fail = QStringLiteral("Ergebnis: nicht bestanden");
        const QString none = QStringLiteral("Keine Bewertung");
        QTest::newRow("iso19840 at 40: block 2 fails")
            << "iso19840" << "40" << "" << "" << fail << "" << QStringList{"bestanden", "nicht bestanden"};
        QTest::newRow("iso19840 at 30,0 with a comma: both pass")
            << "iso19840" << "30,0" << "" << "" << pass << "" << QStringList{"bestanden", "bestanden"};
        QTest::newRow("iso19840 at 30,5: one of five from 80 % to NDFT is not fewer than 20 %")
            << "iso19840" << "30,5" << "" << "" << fail << "" << QStringList{"bestanden", "nicht bestanden"};
        QTest::newRow("plain 30.0 to 46.3 with points: both ends included")
            << "plain" << "" << "30.0" << "46.3" << pass << "" << QStringList{"bestanden", "bestanden"};
        QTest::newRow("plain up to 46.2: block 1 fails")
            << "plain" << "" << "" << "46,2" << fail << "" << QStringList{"nicht bestanden", "bestanden"};
        QTest::newRow("a maximum that is no number is never left out")
            << "iso19840" << "30" << "" << "12O" << none << "Max: „12O“ ist keine Zahl." << QStringList{"–", "–"};
        QTest::newRow("minimum above maximum") << "plain" << "" << "50" << "40" << none << "*" << QStringList{"–", "–"};
        QTest::newRow("no rule") << "" << "" << "" << "" << none << "" << QStringList{"–", "–"};
    }
    void ruleEntryGivesTheVerdict()
    {
        QFETCH(QString, rule);
        QFETCH(QString, nominal);
        QFETCH(QString, minimum);
        QFETCH(QString, maximum);
        QFETCH(QString, verdict);
        QFETCH(QString, problem);
        QFETCH(QStringList, blockResults);

        t->window->dataList().setLines(printout({{kGood, 0}, {kBad, 0}}));
        StatisticsWindow *s = openStatistics(*t->window);
        enterRule(*s, rule, nominal, minimum, maximum);

        QCOMPARE(verdictText(*s), verdict);
        QCOMPARE(cell(*s, 0, 9), blockResults[0]);
        QCOMPARE(cell(*s, 1, 9), blockResults[1]);
        auto *problemLabel = s->findChild<QLabel *>(QStringLiteral("problem"));
        if (problem == QStringLiteral("*"))
            QVERIFY(!problemLabel->text().isEmpty());
        else
            QCOMPARE(problemLabel->text(), problem);
        QCOMPARE(problemLabel->isVisible(), !problem.isEmpty());

        auto *label = s->findChild<QLabel *>(QStringLiteral("verdict"));
        const bool passed = verdict == QStringLiteral("Ergebnis: bestanden");
        const bool failed = verdict == QStringLiteral("Ergebnis: nicht bestanden");
        QCOMPARE(pixelsNear(label, kGreen) > 20, passed);
        QCOMPARE(pixelsNear(label, kRed) > 20, failed);
        if (failed) {
            // the failed block names every failed condition
            s->selectBlock(blockResults[0] == QStringLiteral("nicht bestanden") ? 0 : 1);
            const QString details = s->findChild<QLabel *>(QStringLiteral("details"))->text();
            for (const QString &reason : s->evaluation().blocks[s->selectedBlock()].verdict.reasons)
                QVERIFY2(details.contains(reason.toHtmlEscaped()), qPrintable(reason));
        }
    }

    // The window follows the list: an open, a new list, rows of a transfer.
    void followsTheList()
    {
        StatisticsWindow *s = openStatistics(*t->window);
        // an empty list is one block without readings
        QCOMPARE(rows(*s), 1);
        QCOMPARE(cell(*s, 0, 1), QStringLiteral("0"));
        QVERIFY(s->findChild<QLabel *>(QStringLiteral("details"))->text().contains(QStringLiteral("keine Messwerte")));
        enterRule(*s, QStringLiteral("iso19840"), QStringLiteral("40"));

        // an open
        QByteArray file;
        for (const QByteArray &line : printout({{kGood, 0}}))
            file += line + "\r\n";
        QVERIFY(t->folder.write(QStringLiteral("mes/eins.mes"), file + "\r\n"));
        t->recorders.answers << t->folder.filePath(QStringLiteral("mes/eins.mes"));
        item(*t->window, "mnuOpen")->trigger();
        QTRY_COMPARE(cell(*s, 0, 1), QString::number(kGood.size()));
        QCOMPARE(verdictText(*s), QStringLiteral("Ergebnis: bestanden"));

        // a transfer: the list emptied, lines appended, shown at the end
        t->window->setListVisible(false);
        t->window->clearList();
        QTRY_COMPARE(cell(*s, 0, 1), QStringLiteral("0"));
        QList<QByteArray> lines = printout({{kGood, 0}, {kBad, 0}});
        lines.removeLast(); // the last block still open
        for (const QByteArray &line : lines)
            t->window->appendLine(line);
        t->window->setListVisible(true);
        QTRY_COMPARE(rows(*s), 2);
        QCOMPARE(verdictText(*s), QStringLiteral("Ergebnis: nicht bestanden"));
        QCOMPARE(cell(*s, 1, 2), comma(meanOf(kBad), 2) + " µm");

        // the block shown stays shown when the list grows
        s->selectBlock(1);
        t->window->appendLine(readingEntry(6, 44.0));
        t->window->setListVisible(true);
        QTRY_COMPARE(cell(*s, 1, 1), QStringLiteral("6"));
        QCOMPARE(s->selectedBlock(), 1);
    }

    // The rule, its limits and the report's lasting fields are there next time; the
    // date is today's again and the remark belongs to its report alone.
    void limitsAndFieldsRemembered()
    {
        t->window->dataList().setLines(printout({{kGood, 0}}));
        StatisticsWindow *s = openStatistics(*t->window);
        enterRule(*s, QStringLiteral("plain"), {}, QStringLiteral("35,5"), QStringLiteral("50"));
        ReportAnswer answer;
        answer.choice = ReportDialog::Choice::Print;
        answer.fields = {{ReportField::Inspector, QStringLiteral("M. Köhler")},
                         {ReportField::Remark, QStringLiteral("nur heute")},
                         {ReportField::Date, QStringLiteral("01.02.2026")}};
        PrintDialog::setAnswerer([](QPrinter &) { return false; });
        s->makeReport();
        s->close();
        QVERIFY(t->folder.exists(QStringLiteral("Auswertung.json")));

        // another start of the program on the same folder
        StatisticsWindow again(t->window->dataList(), t->folder.path(), nullptr);
        again.show();
        QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("rule"))->currentData().toString(), QStringLiteral("plain"));
        QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("minimum"))->text(), QStringLiteral("35,5"));
        QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("maximum"))->text(), QStringLiteral("50"));
        QCOMPARE(again.evaluation().verdict, evaluation::Verdict::Pass);
        answer.fields.clear();
        again.makeReport();
        const ReportHead offered = answer.shown.last();
        QCOMPARE(offered[ReportField::Inspector], QStringLiteral("M. Köhler"));
        QCOMPARE(offered[ReportField::Remark], QString());
        QCOMPARE(offered[ReportField::Date], todayText());
    }

    // Where the settings cannot be written, that is said once, and the window works on.
    void settingsThatCannotBeKeptAreNamedOnce()
    {
        QVERIFY(QDir().mkpath(t->folder.filePath(QStringLiteral("Auswertung.json")))); // a folder in the file's place
        t->window->dataList().setLines(printout({{kGood, 0}}));
        StatisticsWindow *s = openStatistics(*t->window);
        QCOMPARE(s->findChild<QComboBox *>(QStringLiteral("rule"))->currentData().toString(), QString());
        enterRule(*s, QStringLiteral("plain"), {}, QStringLiteral("30"));
        enterRule(*s, QStringLiteral("iso19840"), QStringLiteral("40"));
        QCOMPARE(t->recorders.messages.size(), 1);
        const QString text = t->recorders.messages.constFirst().text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(t->folder.filePath(QStringLiteral("Auswertung.json"))))
                     && text.contains(QStringLiteral("Grund: ")),
                 qPrintable(text));
        QCOMPARE(verdictText(*s), QStringLiteral("Ergebnis: bestanden"));
    }

    void lockedDuringATransfer()
    {
        QList<QByteArray> lines = printout({{kGood, 0}});
        lines.removeLast(); // the block still open
        t->window->dataList().setLines(lines);
        StatisticsWindow *s = openStatistics(*t->window);
        auto *report = s->findChild<QPushButton *>(QStringLiteral("report"));
        QVERIFY(report->isEnabled());

        ReportAnswer answer;
        t->window->MenueGesperrt();
        QVERIFY(!menu(*t->window, "mnuAuswertung")->menuAction()->isEnabled());
        QVERIFY(!report->isEnabled());
        QTest::keySequence(s, QKeySequence(QStringLiteral("Ctrl+R")));
        s->makeReport();
        QCOMPARE(answer.asked, 0);
        // the figures stay in view and follow the list
        t->window->appendLine(readingEntry(11, 44.0));
        t->window->setListVisible(true);
        QTRY_COMPARE(cell(*s, 0, 1), QStringLiteral("11"));

        t->window->MenueFrei();
        QVERIFY(report->isEnabled());
        answer.choice = ReportDialog::Choice::Cancel;
        QTest::mouseClick(report, Qt::LeftButton);
        QCOMPARE(answer.asked, 1);
        QVERIFY(t->recorders.dialogs.isEmpty()); // cancelled: no file asked for
    }

    // "Prüfbericht..." saves a PDF through the save dialog: figures, verdict and
    // fields as text; a failure named with the file and the reason.
    void reportSavedAsPdf()
    {
        t->window->dataList().setLines(printout({{kGood, 1}, {kBad, 0}}));
        StatisticsWindow *s = openStatistics(*t->window);
        enterRule(*s, QStringLiteral("iso19840"), QStringLiteral("40"));
        ReportAnswer answer;
        answer.fields = {{ReportField::Order, QStringLiteral("Brücke Nord")}};
        const QString path = t->folder.filePath(QStringLiteral("mes/Bericht.pdf"));
        t->recorders.answers << path;
        item(*t->window, "mnuPruefbericht")->trigger();

        QCOMPARE(answer.asked, 1);
        QCOMPARE(answer.shown.constFirst()[ReportField::Date], todayText());
        QCOMPARE(t->recorders.dialogs.size(), 1);
        const DialogRequest &request = t->recorders.dialogs.constFirst();
        QCOMPARE(request.mode, CommonFileDialog::Mode::Save);
        QCOMPARE(request.filter, QStringLiteral("PDF-Dokument (*.pdf)|*.pdf|Alle Dateien (*)|*|"));
        QCOMPARE(request.initDir, t->folder.filePath(QStringLiteral("mes")));
        QVERIFY(t->recorders.messages.isEmpty());

        const PdfPages pdf = readPdfPages(path);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        const QString text = pdf.flat();
        QVERIFY(pdf.pages.constFirst().simplified().contains(QStringLiteral("Gesamtergebnis: nicht bestanden")));
        QVERIFY(text.contains(QStringLiteral("Brücke Nord")));
        QVERIFY(text.contains(comma(meanOf(kBad), 2) + QStringLiteral(" µm")));
        QVERIFY(text.contains(QStringLiteral("Seite 1 von %1").arg(pdf.pageCount)));

        // the second report remembers the order, the file's name is offered again
        QFile::remove(path);
        t->recorders.answers << t->folder.filePath(QStringLiteral("fehlt/Bericht.pdf"));
        s->makeReport();
        QCOMPARE(answer.shown.last()[ReportField::Order], QStringLiteral("Brücke Nord"));
        QCOMPARE(t->recorders.dialogs.last().fileName, path);
        QCOMPARE(t->recorders.messages.size(), 1);
        const ShownMessage &failure = t->recorders.messages.constFirst();
        QCOMPARE(failure.title, QStringLiteral("KALVENTO"));
        QVERIFY2(failure.text.contains(QDir::toNativeSeparators(t->folder.filePath(QStringLiteral("fehlt/Bericht.pdf"))))
                     && failure.text.contains(QStringLiteral("konnte nicht gespeichert werden")),
                 qPrintable(failure.text));
    }

    // From the instrument to the verdict: the simulator plays a TEMBO-SCAN FN on
    // the program folder's COM 1, the window receives over the real serial control,
    // Escape ends the reception, and the open Statistik window shows the outcome.
    void simulatedTransferToVerdict()
    {
        t->window.reset();
        QVERIFY(t->folder.write(QStringLiteral("Port.txt"), " 1\r\n"));
        QVERIFY(QDir().mkpath(t->folder.filePath(QStringLiteral("ports"))));
        QByteArray sent;
        for (const QByteArray &line : printout({{kGood, 1}, {kBad, 0}}))
            sent += line + "\r\n";
        QVERIFY(t->folder.write(QStringLiteral("printout.txt"), sent));
        SimProcess sim;
        QVERIFY2(sim.start({"tembo-fn", "--from", t->folder.filePath(QStringLiteral("printout.txt")), "--pause", "200",
                            "--link", t->folder.filePath(QStringLiteral("ports/COM1"))}),
                 qPrintable(sim.errorString()));

        t->window = std::make_unique<MainWindow>(t->folder.path());
        t->window->startUp();
        QVERIFY(showActive(*t->window));
        StatisticsWindow *s = openStatistics(*t->window);
        enterRule(*s, QStringLiteral("iso19840"), QStringLiteral("40"));

        // Escape once everything was sent and nothing came for a while
        QElapsedTimer sincePlayed;
        QTimer escape;
        MainWindow *window = t->window.get();
        QObject::connect(&escape, &QTimer::timeout, window, [&] {
            if (!sincePlayed.isValid() && sim.eventCount(QStringLiteral("played")) > 0)
                sincePlayed.start();
            if (sincePlayed.isValid() && sincePlayed.elapsed() > 500) {
                escape.stop();
                QTest::keyClick(window, Qt::Key_Escape);
            }
        });
        escape.start(50);
        item(*t->window, "mnuTemboFN")->trigger();
        QVERIFY2(t->recorders.messages.isEmpty(), qPrintable(t->recorders.messages.value(0).text));

        QTRY_COMPARE(rows(*s), 2);
        QCOMPARE(cell(*s, 0, 2), comma(meanOf(kGood), 2) + " µm");
        QCOMPARE(cell(*s, 0, 8), QStringLiteral("1"));
        QCOMPARE(cell(*s, 1, 2), comma(meanOf(kBad), 2) + " µm");
        QCOMPARE(cell(*s, 0, 9), QStringLiteral("bestanden"));
        QCOMPARE(cell(*s, 1, 9), QStringLiteral("nicht bestanden"));
        QCOMPARE(verdictText(*s), QStringLiteral("Ergebnis: nicht bestanden"));
        QCOMPARE(sim.stop(), 0);
    }

    // The report from the menu alone: the Statistik window stays closed, the rule
    // kept from last time holds.
    void reportWithoutTheStatistikWindow()
    {
        QVERIFY(t->folder.write(QStringLiteral("Auswertung.json"), R"({"regel": "imo-pspc", "ndft": "41"})"));
        t->window->dataList().setLines(printout({{kGood, 0}}));
        ReportAnswer answer;
        const QString path = t->folder.filePath(QStringLiteral("mes/Bericht.pdf"));
        t->recorders.answers << path;
        item(*t->window, "mnuPruefbericht")->trigger();
        QCOMPARE(answer.asked, 1);
        auto *s = t->window->findChild<StatisticsWindow *>(QStringLiteral("Statistik"));
        QVERIFY(s && !s->isVisible());
        const PdfPages pdf = readPdfPages(path);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        QVERIFY(pdf.flat().contains(QStringLiteral("IMO PSPC: NDFT 41 µm")));
        // 39.8 and 40.9 are below the NDFT: 8 of 10 readings reach it, not 90 %
        QVERIFY(pdf.flat().contains(QStringLiteral("Gesamtergebnis: nicht bestanden")));
    }

    // Printing goes through the print dialog; cancel prints nothing.
    void reportPrinted_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }
    void reportPrinted()
    {
        QFETCH(bool, accept);
        t->window->dataList().setLines(printout({{kGood, 0}}));
        StatisticsWindow *s = openStatistics(*t->window);
        ReportAnswer answer;
        answer.choice = ReportDialog::Choice::Print;
        const QString path = t->folder.filePath(QStringLiteral("gedruckt.pdf"));
        int shown = 0;
        PrintDialog::setAnswerer([&](QPrinter &printer) {
            ++shown;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return accept;
        });
        QPrinter &printer = PrintDialog::of(t->window.get()).printer();
        const QPageLayout listLayout = printer.pageLayout();
        s->makeReport();
        QCOMPARE(shown, 1);
        QCOMPARE(QFile::exists(path), accept);
        QVERIFY2(printer.pageLayout().isEquivalentTo(listLayout), "the list prints on its own margins again");
        QVERIFY(t->recorders.messages.isEmpty());
        QVERIFY(t->recorders.dialogs.isEmpty());
        if (accept) {
            const PdfPages pdf = readPdfPages(path);
            QVERIFY2(pdf.ok, qPrintable(pdf.error));
            QVERIFY(pdf.flat().contains(QStringLiteral("Prüfbericht")));
            QVERIFY(pdf.flat().contains(comma(meanOf(kGood), 2) + QStringLiteral(" µm")));
        }
    }
};

QTEST_MAIN(TestStatisticsWindow)
#include "test_statistics_window.moc"
