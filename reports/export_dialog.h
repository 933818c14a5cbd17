#pragma once
// "Messwerte exportieren...": the format, then the file, then the writing, by the
// documents' rules: the save dialog offers the format's files and "Alle Dateien (*)",
// the file is put in place whole or not at all, a failure is named in a message with
// the file and the reason.

#include "reports/csv_export.h"
#include "reports/export_table.h"

#include <QDialog>
#include <functional>
#include <optional>

class QRadioButton;

namespace kalvento {

enum class ExportFormat { Xlsx, CsvGerman, CsvEnglish };

// The choice of format, the one asked first.
class ExportFormatDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportFormatDialog(QWidget *parent = nullptr);
    ExportFormat format() const;
    void setFormat(ExportFormat format);

private:
    QRadioButton *m_xlsx;
    QRadioButton *m_csvGerman;
    QRadioButton *m_csvEnglish;
};

// Writes the table in a format; the reason on failure.
std::optional<WriteFailure> writeExport(const QString &path, ExportFormat format, const ExportTable &table);

// Asks for the format and the file and writes the table made by makeTable (made
// only once the user chose a file). The save dialog starts in folder; the format
// and the file chosen last are offered again. False when the user cancelled or the
// writing failed (the message shown).
bool exportReadings(QWidget *parent, const QString &folder, const std::function<ExportTable()> &makeTable);

// Tests answer the format dialog instead of a person; nothing cancels it.
using ExportFormatAnswerer = std::function<std::optional<ExportFormat>(const ExportFormatDialog &)>;
void setExportFormatAnswerer(ExportFormatAnswerer answerer);

} // namespace kalvento
