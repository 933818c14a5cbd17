// "Auswertung" → "Messwerte exportieren..." and the Statistik window's button: the
// list judged by the limits entered, written as .xlsx or CSV and read back by
// openpyxl and Python's csv module; locked during a transfer; a failure named.

#include "window_fixture.h"

#include "app/statistics_window.h"
#include "reports/export_dialog.h"
#include "tests/reports/report_fixture.h"
#include "tests/reports/export_reader.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace kalvento;
using namespace kalvento::test;

namespace {

// Block 1 passes ISO 19840 at NDFT 40, block 2 fails it.
const QList<double> kGood = {41.4, 43.0, 39.8, 45.2, 42.6, 44.1, 40.9, 46.3, 41.7, 43.8};
const QList<double> kBad = {38.2, 36.5, 30.1, 41.0, 37.7};

QJsonObject cell(const QJsonArray &rows, int row, int col) { return rows[row].toArray()[col].toObject(); }

StatisticsWindow *openStatistics(MainWindow &window)
{
    item(window, "mnuStatistik")->trigger();
    return window.findChild<StatisticsWindow *>(QStringLiteral("Statistik"));
}

void enterIso19840(StatisticsWindow &s, const QString &nominal)
{
    auto *combo = s.findChild<QComboBox *>(QStringLiteral("rule"));
    combo->setCurrentIndex(combo->findData(QStringLiteral("iso19840")));
    auto *edit = s.findChild<QLineEdit *>(QStringLiteral("nominal"));
    edit->clear();
    QTest::keyClicks(edit, nominal);
}

// Answers the format dialog as long as it lives.
struct FormatAnswer {
    std::optional<ExportFormat> format;
    int asked = 0;
    explicit FormatAnswer(std::optional<ExportFormat> f) : format(f)
    {
        setExportFormatAnswerer([this](const ExportFormatDialog &) {
            ++asked;
            return format;
        });
    }
    ~FormatAnswer() { setExportFormatAnswerer({}); }
};

} // namespace

class TestExportWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowUnderTest> t;

private slots:
    void init()
    {
        t = std::make_unique<WindowUnderTest>();
        QVERIFY(t->startActive());
        t->window->dataList().setLines(printout({{kGood, 1}, {kBad, 0}}));
    }
    void cleanup() { t.reset(); }

    // The menu item: the workbook of what the window judges, in the documents' folder.
    void menuItemWritesTheWorkbook()
    {
        StatisticsWindow *s = openStatistics(*t->window);
        enterIso19840(*s, QStringLiteral("40"));
        FormatAnswer answer(ExportFormat::Xlsx);
        const QString path = t->folder.filePath(QStringLiteral("mes/Messwerte.xlsx"));
        t->recorders.answers << path;
        item(*t->window, "mnuExport")->trigger();

        QCOMPARE(answer.asked, 1);
        QCOMPARE(t->recorders.dialogs.size(), 1);
        const DialogRequest &request = t->recorders.dialogs.constFirst();
        QCOMPARE(request.mode, CommonFileDialog::Mode::Save);
        QCOMPARE(request.title, QStringLiteral("Messwerte exportieren"));
        QCOMPARE(request.filter, QStringLiteral("Excel-Arbeitsmappe (*.xlsx)|*.xlsx|Alle Dateien (*)|*|"));
        QCOMPARE(request.initDir, t->folder.filePath(QStringLiteral("mes")));
        QVERIFY(t->recorders.messages.isEmpty());

        const QJsonObject book = readExport({QStringLiteral("xlsx"), path});
        const QJsonArray readings = book.value("sheets").toObject().value("Messwerte").toArray();
        QCOMPARE(readings.size(), 1 + kGood.size() + 1 + kBad.size());
        QCOMPARE(cell(readings, 1, 2).value("v").toDouble(), kGood.constFirst());
        QCOMPARE(cell(readings, kGood.size() + 1, 4).value("v").toString(), QStringLiteral("nein"));
        QCOMPARE(cell(readings, kGood.size() + 2, 0).value("v").toInt(), 2);
        const QJsonArray figures = book.value("sheets").toObject().value("Statistik").toArray();
        QCOMPARE(cell(figures, 1, 10).value("v").toString(), QStringLiteral("bestanden"));
        QCOMPARE(cell(figures, 2, 10).value("v").toString(), QStringLiteral("nicht bestanden"));
        QCOMPARE(cell(figures, 2, 3).value("v").toDouble(), meanOf(kBad));
        QCOMPARE(cell(figures, 4, 1).value("v").toString(), QStringLiteral("ISO 19840: NDFT 40 µm"));
    }

    // The window's button, with the English CSV; a second export into a missing
    // folder is named in a message.
    void buttonWritesCsvAndNamesAFailure()
    {
        StatisticsWindow *s = openStatistics(*t->window);
        FormatAnswer answer(ExportFormat::CsvEnglish);
        const QString path = t->folder.filePath(QStringLiteral("mes/Messwerte.csv"));
        t->recorders.answers << path;
        QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("export")), Qt::LeftButton);
        QCOMPARE(t->recorders.dialogs.size(), 1);
        QCOMPARE(t->recorders.dialogs.constFirst().filter, QStringLiteral("CSV-Datei (*.csv)|*.csv|Alle Dateien (*)|*|"));
        const QJsonArray rows = readExport({QStringLiteral("csv"), path, QStringLiteral("en")}).value("rows").toArray();
        QCOMPARE(rows.size(), 1 + kGood.size() + 1 + kBad.size());
        QCOMPARE(rows[1].toArray().toVariantList(),
                 (QVariantList{"1", "1", "41.4", "µm", "ja", QString::fromLatin1(readingEntry(1, 41.4))}));

        const QString missing = t->folder.filePath(QStringLiteral("fehlt/Messwerte.csv"));
        t->recorders.answers << missing;
        s->exportReadings();
        QCOMPARE(t->recorders.messages.size(), 1);
        const ShownMessage &failure = t->recorders.messages.constFirst();
        QCOMPARE(failure.title, QStringLiteral("KALVENTO"));
        QVERIFY2(failure.text.contains(QDir::toNativeSeparators(missing)) && failure.text.contains(QStringLiteral("exportiert")),
                 qPrintable(failure.text));
    }

    // During a transfer neither the menu nor the button asks for anything.
    void lockedDuringATransfer()
    {
        StatisticsWindow *s = openStatistics(*t->window);
        auto *button = s->findChild<QPushButton *>(QStringLiteral("export"));
        FormatAnswer answer(ExportFormat::Xlsx);
        t->window->MenueGesperrt();
        QVERIFY(!button->isEnabled());
        item(*t->window, "mnuExport")->trigger();
        s->exportReadings();
        QCOMPARE(answer.asked, 0);
        QVERIFY(t->recorders.dialogs.isEmpty());

        t->window->MenueFrei();
        QVERIFY(button->isEnabled());
        answer.format = std::nullopt; // cancelled: no file asked for
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(answer.asked, 1);
        QVERIFY(t->recorders.dialogs.isEmpty());
    }
};

QTEST_MAIN(TestExportWindow)
#include "test_export_window.moc"
