#pragma once
// The inspection report ("Prüfbericht"): a head the user fills in, the overall
// verdict on the first page, then per block its figures beside the instrument's
// own, the verdict with every failed condition and the block's chart, and at the
// end every reading of each block as the instrument sent it. Painted on a PDF
// writer or a printer as real text, so that it can be searched and copied.

#include "core/file_write.h"
#include "core/line_store.h"
#include "evaluation/evaluation.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

class QPagedPaintDevice;

namespace kalvento {

// The head's fields, in the order the report and the dialog show them.
enum class ReportField { Order, Place, Inspector, Instrument, Probe, Date, Remark };
constexpr int kReportFieldCount = 7;
constexpr std::array<ReportField, kReportFieldCount> kReportFields = {
    ReportField::Order, ReportField::Place, ReportField::Inspector, ReportField::Instrument,
    ReportField::Probe, ReportField::Date,  ReportField::Remark,
};

// "Auftrag / Objekt", "Prüfort", "Prüfer", "Messgerät", "Sonde", "Datum", "Bemerkung".
QString reportFieldCaption(ReportField field);
// The name the tool takes in --field NAME=TEXT: "auftrag", "pruefort", "pruefer",
// "messgeraet", "sonde", "datum", "bemerkung".
QString reportFieldKey(ReportField field);
// A field by its name: the key, in any case, with ä ö ü for ae oe ue, or "objekt".
std::optional<ReportField> reportFieldFromKey(QStringView key);

struct ReportHead {
    std::array<QString, kReportFieldCount> texts;

    QString &operator[](ReportField field) { return texts[std::size_t(field)]; }
    const QString &operator[](ReportField field) const { return texts[std::size_t(field)]; }
    friend bool operator==(const ReportHead &, const ReportHead &) = default;
};

// Today in German writing ("13.12.2026"), the date a report carries by default.
QString todayText();

struct ReportInput {
    const evaluation::Evaluation &evaluation;
    const LineStore &entries; // the list the evaluation was made of
    ReportHead head;          // an empty date stands for today
};

// Paints the whole report onto device, A4 unless the device has another page
// size, with its own margins. False when the device fails.
bool paintReport(QPagedPaintDevice &device, const ReportInput &input);

// The report as a PDF document.
QByteArray reportPdf(const ReportInput &input);

// Writes the PDF to path as every document is written: whole or not at all, an
// existing file left as it was on failure. The system's reason on failure.
std::optional<WriteFailure> writeReportPdf(const QString &path, const ReportInput &input);

} // namespace kalvento
