#pragma once
// The readings as CSV, one row each under a head: Block, Nr, Wert, Einheit, Gültig,
// Zeile. UTF-8 with a byte order mark (so that a spreadsheet in any language takes
// the µ right), rows ended by CR LF.
//   German:  semicolons, decimal commas (what a German spreadsheet reads by default)
//   English: commas, decimal points
// A field holding the separator, a quote, CR or LF is quoted, quotes doubled. The
// entry comes from outside: a text field beginning with = + - @ tab, CR or NUL is
// written as a spreadsheet shows text, an apostrophe before it and the field quoted
// ("'=1+1"), so no spreadsheet takes it for a formula.

#include "core/file_write.h"
#include "reports/export_table.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kalvento {

enum class CsvFormat { German, English };

// "de" and "en", as the tool takes them; nothing for any other name.
std::optional<CsvFormat> csvFormatNamed(const QString &name);

QByteArray csvBytes(const QList<ExportReading> &readings, CsvFormat format);

// Writes the file by the documents' rules (core/file_write.h); the reason on failure.
std::optional<WriteFailure> writeCsvFile(const QString &path, const QList<ExportReading> &readings, CsvFormat format);

} // namespace kalvento
