#include "pdf_text.h"

#include <QProcess>
#include <QRegularExpression>

namespace kalvento::test {

QString PdfPages::flat() const { return pages.join(QLatin1Char(' ')).simplified(); }

PdfPages readPdfPages(const QString &path)
{
    PdfPages pdf;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                             path, QStringLiteral("-")});
    if (!text.waitForFinished(60000) || text.exitStatus() != QProcess::NormalExit || text.exitCode() != 0) {
        pdf.error = QStringLiteral("pdftotext: ") + QString::fromLocal8Bit(text.readAllStandardError()) + text.errorString();
        return pdf;
    }
    pdf.pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pdf.pages.isEmpty() && pdf.pages.last().trimmed().isEmpty())
        pdf.pages.removeLast();

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(30000) || info.exitCode() != 0) {
        pdf.error = QStringLiteral("pdfinfo: ") + QString::fromLocal8Bit(info.readAllStandardError());
        return pdf;
    }
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
    pdf.pageCount = match.hasMatch() ? match.captured(1).toInt() : 0;
    pdf.ok = true;
    return pdf;
}

} // namespace kalvento::test
