// "Messwerte exportieren...": the format dialog, the save dialog's offer, the file
// written in the chosen format, cancel, and a failure named in a message.

#include "core/file_write.h"
#include "reports/export_dialog.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kalvento;

namespace {

ExportTable smallTable()
{
    ExportTable table;
    table.readings = {ExportReading{1, 1, 41.4, 1, QStringLiteral("µm"), "   1      41.4 \xb5m"},
                      ExportReading{1, 2, std::nullopt, 0, QString(), "     ---"}};
    return table;
}

QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    readWholeFile(path, bytes);
    return bytes;
}

struct Asked {
    int tables = 0;         // tables made
    int fileDialogs = 0;
    QString filter;
    QString defaultExt;
    QString offeredName;
    QString title;
    QString initDir;
};

} // namespace

class TestExportDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writesTheChosenFormat_data();
    void writesTheChosenFormat();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void failureIsNamed();
    void formatDialogAsAPersonUsesIt();

private:
    QTemporaryDir m_dir;
    QList<ShownMessage> m_messages;
};

void TestExportDialog::init()
{
    m_messages.clear();
    setMessageSink([this](const ShownMessage &m) { m_messages << m; });
}

void TestExportDialog::cleanup()
{
    setMessageSink({});
    setExportFormatAnswerer({});
    CommonFileDialog::setAnswerer({});
}

void TestExportDialog::writesTheChosenFormat_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("begins");
    QTest::newRow("xlsx") << ExportFormat::Xlsx << "Excel-Arbeitsmappe (*.xlsx)|*.xlsx|Alle Dateien (*)|*|"
                          << QByteArray("PK\x03\x04");
    QTest::newRow("csv de") << ExportFormat::CsvGerman << "CSV-Datei (*.csv)|*.csv|Alle Dateien (*)|*|"
                            << QByteArray("\xEF\xBB\xBF" "Block;Nr;Wert;");
    QTest::newRow("csv en") << ExportFormat::CsvEnglish << "CSV-Datei (*.csv)|*.csv|Alle Dateien (*)|*|"
                            << QByteArray("\xEF\xBB\xBF" "Block,Nr,Wert,");
}

void TestExportDialog::writesTheChosenFormat()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, filter);
    QFETCH(QByteArray, begins);
    const QString suffix = format == ExportFormat::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv");
    const QString path = m_dir.filePath(QStringLiteral("auftrag.") + suffix);
    QFile::remove(path);

    Asked asked;
    setExportFormatAnswerer([&](const ExportFormatDialog &) { return std::optional(format); });
    CommonFileDialog::setAnswerer([&](CommonFileDialog::Mode mode, const CommonFileDialog &d) {
        ++asked.fileDialogs;
        asked.filter = d.Filter;
        asked.defaultExt = d.DefaultExt;
        asked.title = d.DialogTitle;
        asked.initDir = d.InitDir;
        return mode == CommonFileDialog::Mode::Save ? std::optional(path) : std::nullopt;
    });
    QVERIFY(exportReadings(nullptr, m_dir.path(), [&] { ++asked.tables; return smallTable(); }));
    QCOMPARE(asked.fileDialogs, 1);
    QCOMPARE(asked.filter, filter);
    QCOMPARE(asked.defaultExt, suffix);
    QCOMPARE(asked.title, QStringLiteral("Messwerte exportieren"));
    QCOMPARE(asked.initDir, m_dir.path()); // the folder the window gives
    QCOMPARE(asked.tables, 1);
    QVERIFY2(fileBytes(path).startsWith(begins), fileBytes(path).left(20).toHex().constData());
    QVERIFY(m_messages.isEmpty());

    // the next export offers the same name, in the format chosen then
    const ExportFormat other = format == ExportFormat::Xlsx ? ExportFormat::CsvGerman : ExportFormat::Xlsx;
    setExportFormatAnswerer([&](const ExportFormatDialog &d) {
        [&] { QCOMPARE(d.format(), format); }(); // the format chosen last is offered
        return std::optional(other);
    });
    CommonFileDialog::setAnswerer([&](CommonFileDialog::Mode, const CommonFileDialog &d) {
        asked.offeredName = d.FileName;
        return std::optional<QString>();
    });
    QVERIFY(!exportReadings(nullptr, m_dir.path(), [&] { return smallTable(); }));
    QCOMPARE(asked.offeredName,
             m_dir.filePath(QStringLiteral("auftrag.") + (other == ExportFormat::Xlsx ? "xlsx" : "csv")));
}

void TestExportDialog::cancelWritesNothing_data()
{
    QTest::addColumn<bool>("atFormat");
    QTest::newRow("format dialog cancelled") << true;
    QTest::newRow("save dialog cancelled") << false;
}

void TestExportDialog::cancelWritesNothing()
{
    QFETCH(bool, atFormat);
    QTemporaryDir dir;
    Asked asked;
    setExportFormatAnswerer([&](const ExportFormatDialog &) {
        return atFormat ? std::nullopt : std::optional(ExportFormat::Xlsx);
    });
    CommonFileDialog::setAnswerer([&](CommonFileDialog::Mode, const CommonFileDialog &) {
        ++asked.fileDialogs;
        return std::optional<QString>();
    });
    QVERIFY(!exportReadings(nullptr, m_dir.path(), [&] { ++asked.tables; return smallTable(); }));
    QCOMPARE(asked.fileDialogs, atFormat ? 0 : 1);
    QCOMPARE(asked.tables, 0);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestExportDialog::failureIsNamed()
{
    const QString path = m_dir.filePath(QStringLiteral("fehlt/messwerte.xlsx"));
    setExportFormatAnswerer([](const ExportFormatDialog &) { return std::optional(ExportFormat::Xlsx); });
    CommonFileDialog::setAnswerer([&](CommonFileDialog::Mode, const CommonFileDialog &) { return std::optional(path); });
    QVERIFY(!exportReadings(nullptr, m_dir.path(), smallTable));
    QCOMPARE(m_messages.size(), 1);
    const QString text = m_messages[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("Die Messwerte konnten nicht nach \"%1\" exportiert werden:\n")
                                 .arg(QDir::toNativeSeparators(path))),
             qPrintable(text));
    // the system's reason follows
    QVERIFY2(text.section(QLatin1Char('\n'), 1, 1).size() > 3, qPrintable(text));
    QCOMPARE(m_messages[0].icon, QMessageBox::Warning);
}

// The dialog itself, clicked as a person would: the English CSV, then "Speichern unter...".
void TestExportDialog::formatDialogAsAPersonUsesIt()
{
    const QString path = m_dir.filePath(QStringLiteral("geklickt.csv"));
    CommonFileDialog::setAnswerer([&](CommonFileDialog::Mode, const CommonFileDialog &) { return std::optional(path); });
    QString seen;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<ExportFormatDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = dialog->windowTitle();
        for (QRadioButton *choice : dialog->findChildren<QRadioButton *>())
            if (choice->text().startsWith(QStringLiteral("CSV, e&nglisch")))
                QTest::mouseClick(choice, Qt::LeftButton);
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Speichern unter..."))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QVERIFY(exportReadings(nullptr, m_dir.path(), smallTable));
    QCOMPARE(seen, QStringLiteral("Messwerte exportieren"));
    QVERIFY(fileBytes(path).startsWith("\xEF\xBB\xBF" "Block,Nr,Wert,Einheit,"));
}

QTEST_MAIN(TestExportDialog)
#include "test_export_dialog.moc"
