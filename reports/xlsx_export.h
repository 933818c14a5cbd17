#pragma once
// The readings and the figures as an Excel workbook (.xlsx), written by libxlsxwriter.
//   "Messwerte": Block, Nr, Wert, Einheit, Gültig, Zeile, a row per reading; the
//                value a number shown with the entry's decimals, empty for an invalid
//                reading; Zeile the entry as the list shows it.
//   "Statistik": a row per block: Block, Einheit, n, Mittelwert, s, Min, Max,
//                Spannweite, VK %, ungültig, Ergebnis, Begründung, Hinweise; the
//                figures numbers at full precision, shown with the readings'
//                decimals (mean and s with one more, as the window shows them).
//                Below, the rule and the verdict of the whole list when a rule
//                was applied.
// Every text is written as a string, never as a formula. Excel holds at most
// 32,767 characters in a cell: a longer text is cut there and ends in "…".

#include "core/file_write.h"
#include "reports/export_table.h"

#include <QString>
#include <optional>

namespace kalvento {

// The most readings a sheet takes below its head row.
constexpr qsizetype kXlsxMaxReadings = 1'048'575;

// Writes the workbook by the documents' rules (core/file_write.h): an existing file
// stays whole when anything fails. The reason on failure, in words.
std::optional<WriteFailure> writeXlsxFile(const QString &path, const ExportTable &table);

} // namespace kalvento
