#pragma once
// What the user entered for the evaluation, kept for the next time: the rule and
// its limits as typed, and the report's head fields that stay from one report to
// the next (not the date, which is today's, nor the remark, which belongs to one
// report). The file "Auswertung.json" lies beside "Port.txt": in the program folder
// where the user may create files there, otherwise in the user's data folder.

#include "reports/inspection_report.h"

#include <QString>
#include <optional>

namespace kalvento {

struct EvaluationSettings {
    QString rule; // "plain", "iso19840", "imo-pspc", "sspc-pa2"; empty: no rule
    QString nominal, minimum, maximum, spotSize; // as typed
    ReportHead head;

    friend bool operator==(const EvaluationSettings &, const EvaluationSettings &) = default;
};

// The fields of the head that are kept.
bool reportFieldKept(ReportField field);

// The file that is read: the first one present in the settings folders.
QString evaluationSettingsToRead(const QString &programFolder);
QString evaluationSettingsToWrite(const QString &programFolder);

// A missing or unreadable file gives empty settings.
EvaluationSettings loadEvaluationSettings(const QString &programFolder);
// The system's reason when the file could not be written.
std::optional<QString> saveEvaluationSettings(const QString &programFolder, const EvaluationSettings &settings);

} // namespace kalvento
