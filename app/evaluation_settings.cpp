#include "app/evaluation_settings.h"

#include "core/file_write.h"
#include "core/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace kalvento {

namespace {

const QString kFileName = QStringLiteral("Auswertung.json");

struct Key {
    const char *name;
    QString EvaluationSettings::*field;
};
const Key kLimitKeys[] = {
    {"regel", &EvaluationSettings::rule},       {"ndft", &EvaluationSettings::nominal},
    {"minimum", &EvaluationSettings::minimum}, {"maximum", &EvaluationSettings::maximum},
    {"spot", &EvaluationSettings::spotSize},
};

} // namespace

bool reportFieldKept(ReportField field) { return field != ReportField::Date && field != ReportField::Remark; }

QString evaluationSettingsToRead(const QString &programFolder)
{
    const QStringList folders = settingsFolders(programFolder);
    for (const QString &folder : folders)
        if (QFileInfo::exists(QDir(folder).filePath(kFileName)))
            return QDir(folder).filePath(kFileName);
    return QDir(folders.constFirst()).filePath(kFileName);
}

QString evaluationSettingsToWrite(const QString &programFolder)
{
    return QDir(settingsFolderToWrite(programFolder)).filePath(kFileName);
}

EvaluationSettings loadEvaluationSettings(const QString &programFolder)
{
    EvaluationSettings settings;
    QByteArray bytes;
    if (readWholeFile(evaluationSettingsToRead(programFolder), bytes))
        return settings;
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    for (const Key &key : kLimitKeys)
        settings.*key.field = root.value(QLatin1String(key.name)).toString();
    const QJsonObject head = root.value(QLatin1String("bericht")).toObject();
    for (ReportField field : kReportFields)
        if (reportFieldKept(field))
            settings.head[field] = head.value(reportFieldKey(field)).toString();
    return settings;
}

std::optional<QString> saveEvaluationSettings(const QString &programFolder, const EvaluationSettings &settings)
{
    QJsonObject root;
    for (const Key &key : kLimitKeys)
        root.insert(QLatin1String(key.name), settings.*key.field);
    QJsonObject head;
    for (ReportField field : kReportFields)
        if (reportFieldKept(field))
            head.insert(reportFieldKey(field), settings.head[field]);
    root.insert(QLatin1String("bericht"), head);
    const QString path = evaluationSettingsToWrite(programFolder);
    QDir().mkpath(QFileInfo(path).path()); // a failure shows in the write below
    if (const auto failure = writeWholeFile(path, QJsonDocument(root).toJson()))
        return failure->reason;
    return std::nullopt;
}

} // namespace kalvento
