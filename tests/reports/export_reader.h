#pragma once
// An export read back as a spreadsheet program reads it: read_export.py, with
// openpyxl for the .xlsx and Python's csv module for the CSV (see there for the
// JSON it gives). Link kalvento_export_reader for the interpreter and the script.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QtGlobal>

namespace kalvento::test {

//   readExport({"xlsx", path})            {"sheets": {...}, "order": [...]}
//   readExport({"csv", path, "de"|"en"})  {"bom": bool, "rows": [...]}
inline QJsonObject readExport(const QStringList &arguments)
{
    QProcess reader;
    reader.start(QStringLiteral(KALVENTO_PYTHON), QStringList{QStringLiteral(READ_EXPORT_SCRIPT)} + arguments);
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        qWarning("reader: %s", reader.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace kalvento::test
