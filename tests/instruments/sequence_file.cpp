#include "sequence_file.h"

#include <QFile>

namespace kalvento::test {

QStringList readSequence(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot read %1>").arg(path)};
    QStringList entries;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        entries << line;
    }
    return entries;
}

QString sequenceDifference(const QStringList &actual, const QStringList &expected)
{
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    if (i == actual.size() && i == expected.size())
        return {};
    const auto around = [i](const QStringList &list) {
        QStringList out;
        for (qsizetype k = qMax<qsizetype>(0, i - 3); k < qMin(list.size(), i + 4); ++k)
            out << QStringLiteral("%1%2: %3").arg(k == i ? QStringLiteral(">> ") : QStringLiteral("   ")).arg(k).arg(list.at(k));
        return out.join(QLatin1Char('\n'));
    };
    return QStringLiteral("entry %1 differs (actual %2 entries, expected %3)\nactual:\n%4\nexpected:\n%5")
        .arg(i)
        .arg(actual.size())
        .arg(expected.size())
        .arg(around(actual), around(expected));
}

} // namespace kalvento::test
