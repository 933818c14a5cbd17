#include "reports/export_dialog.h"
#include "reports/xlsx_export.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvento {

ExportFormatDialog::ExportFormatDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Messwerte exportieren"));
    auto *group = new QGroupBox(QStringLiteral("Format"), this);
    m_xlsx = new QRadioButton(QStringLiteral("&Excel-Arbeitsmappe (.xlsx): Messwerte und Statistik"), group);
    m_csvGerman = new QRadioButton(QStringLiteral("CSV, &deutsch: Semikolon, Dezimalkomma (nur Messwerte)"), group);
    m_csvEnglish = new QRadioButton(QStringLiteral("CSV, e&nglisch: Komma, Dezimalpunkt (nur Messwerte)"), group);
    auto *choices = new QVBoxLayout(group);
    choices->addWidget(m_xlsx);
    choices->addWidget(m_csvGerman);
    choices->addWidget(m_csvEnglish);
    m_xlsx->setChecked(true);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Speichern unter..."), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

ExportFormat ExportFormatDialog::format() const
{
    if (m_csvGerman->isChecked())
        return ExportFormat::CsvGerman;
    if (m_csvEnglish->isChecked())
        return ExportFormat::CsvEnglish;
    return ExportFormat::Xlsx;
}

void ExportFormatDialog::setFormat(ExportFormat format)
{
    (format == ExportFormat::CsvGerman ? m_csvGerman : format == ExportFormat::CsvEnglish ? m_csvEnglish : m_xlsx)
        ->setChecked(true);
}

std::optional<WriteFailure> writeExport(const QString &path, ExportFormat format, const ExportTable &table)
{
    switch (format) {
    case ExportFormat::Xlsx:
        return writeXlsxFile(path, table);
    case ExportFormat::CsvGerman:
        return writeCsvFile(path, table.readings, CsvFormat::German);
    case ExportFormat::CsvEnglish:
        return writeCsvFile(path, table.readings, CsvFormat::English);
    }
    return std::nullopt;
}

namespace {

ExportFormatAnswerer &formatAnswerer()
{
    static ExportFormatAnswerer answerer;
    return answerer;
}

// What the user chose last, offered again while the program runs.
struct LastExport {
    ExportFormat format = ExportFormat::Xlsx;
    CommonFileDialog dialog;
};

LastExport &lastExport()
{
    static LastExport last;
    return last;
}

std::optional<ExportFormat> askFormat(QWidget *parent, ExportFormat offered)
{
    ExportFormatDialog dialog(parent);
    dialog.setFormat(offered);
    if (formatAnswerer())
        return formatAnswerer()(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.format();
}

} // namespace

void setExportFormatAnswerer(ExportFormatAnswerer answerer) { formatAnswerer() = std::move(answerer); }

bool exportReadings(QWidget *parent, const QString &folder, const std::function<ExportTable()> &makeTable)
{
    LastExport &last = lastExport();
    const std::optional<ExportFormat> format = askFormat(parent, last.format);
    if (!format)
        return false;
    last.format = *format;

    const bool xlsx = *format == ExportFormat::Xlsx;
    const QString suffix = xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv");
    CommonFileDialog &dialog = last.dialog;
    dialog.DialogTitle = QStringLiteral("Messwerte exportieren");
    dialog.DefaultExt = suffix;
    dialog.Filter = (xlsx ? QStringLiteral("Excel-Arbeitsmappe (*.xlsx)|*.xlsx|") : QStringLiteral("CSV-Datei (*.csv)|*.csv|"))
                    + QStringLiteral("Alle Dateien (*)|*|");
    dialog.InitDir = folder;
    // the name chosen last, in the format chosen now
    const QFileInfo named(dialog.FileName.isEmpty() ? QDir(dialog.InitDir).filePath(QStringLiteral("Messwerte"))
                                                    : dialog.FileName);
    dialog.FileName = named.dir().filePath(named.completeBaseName() + QLatin1Char('.') + suffix);
    const std::optional<QString> path = dialog.ShowSave(parent);
    if (!path || path->isEmpty())
        return false;

    if (const auto reason = writeExport(*path, *format, makeTable())) {
        showMessage(parent, QStringLiteral("KALVENTO"),
                    QStringLiteral("Die Messwerte konnten nicht nach \"%1\" exportiert werden:\n%2\n\n%3")
                        .arg(QDir::toNativeSeparators(*path), reason->reason, existingFileNote(*reason)),
                    QMessageBox::Warning);
        return false;
    }
    return true;
}

} // namespace kalvento
