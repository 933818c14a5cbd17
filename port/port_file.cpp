#include "port/port_file.h"
#include "core/number_text.h"
#include "core/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace kalvento {

namespace {
// Lines of a text file: a line ends at CR LF, CR or LF; a last line without end counts.
QList<QByteArray> textLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines << bytes.mid(start, i - start);
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < bytes.size())
        lines << bytes.mid(start);
    return lines;
}
} // namespace

QString portFilePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Port.txt"));
}

QString portFileToRead(const QString &programFolder)
{
    const QStringList folders = settingsFolders(programFolder);
    for (const QString &folder : folders) {
        const QString path = portFilePath(folder);
        if (QFileInfo::exists(path))
            return path;
    }
    return portFilePath(folders.constFirst());
}

QString portFileToWrite(const QString &programFolder)
{
    return portFilePath(settingsFolderToWrite(programFolder));
}

std::optional<QByteArray> firstLine(const QByteArray &fileBytes)
{
    const QList<QByteArray> lines = textLines(fileBytes);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.constFirst();
}

std::optional<QString> portNumberFromFile(const QByteArray &fileBytes)
{
    const auto line = firstLine(fileBytes);
    if (!line)
        return std::nullopt;
    return QString::fromLatin1(plainNumber(leadingNumber(QByteArrayView(*line))));
}

std::optional<QByteArray> lastNonEmptyLine(const QByteArray &fileBytes)
{
    std::optional<QByteArray> last;
    for (const QByteArray &line : textLines(fileBytes))
        if (!line.isEmpty())
            last = line;
    return last;
}

QByteArray portFileBytes(const QString &comPortNr)
{
    return paddedNumber(leadingNumber(comPortNr)) + "\r\n";
}

} // namespace kalvento
