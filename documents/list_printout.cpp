#include "documents/list_printout.h"
#include "documents/data_list_model.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QWidget>

namespace kalvento {

QList<QByteArray> printoutLines(const QByteArray &dataText)
{
    QList<QByteArray> lines(4, QByteArray(" "));
    // "A\r\nB\r\n" splits into "A", "B" and the empty last line; "" into that line alone.
    qsizetype start = 0;
    for (qsizetype end; (end = dataText.indexOf("\r\n", start)) >= 0; start = end + 2)
        lines << dataText.mid(start, end - start);
    lines << dataText.mid(start);
    return lines;
}

bool printLines(QPrinter &printer, const QList<QByteArray> &lines)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal lineHeight = metrics.lineSpacing();
    const qreal pageHeight = printer.height();
    // The one printer setting the print sets to "0" is the horizontal print
    // position: every line begins at the left edge of the printable area.
    const qreal currentX = 0;
    qreal currentY = 0;
    for (const QByteArray &line : lines) {
        // At least one line per page, so a line taller than the page cannot loop.
        if (currentY > 0 && currentY + lineHeight > pageHeight) {
            if (!printer.newPage()) {
                painter.end();
                return false;
            }
            currentY = 0;
        }
        if (!line.isEmpty())
            painter.drawText(QPointF(currentX, currentY + metrics.ascent()), DataListModel::displayText(line));
        currentY += lineHeight;
    }
    return painter.end() && printer.printerState() != QPrinter::Error;
}

QString printTarget(const QPrinter &printer)
{
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName()
                                                              : QDir::toNativeSeparators(printer.outputFileName());
    return target.isEmpty() ? QString() : QStringLiteral(" auf \"%1\"").arg(target);
}

namespace {
PrintDialog::Answerer &answerer()
{
    static PrintDialog::Answerer a;
    return a;
}
} // namespace

PrintDialog::PrintDialog(QObject *parent) : QObject(parent) {}

void PrintDialog::setAnswerer(Answerer a) { answerer() = std::move(a); }

bool PrintDialog::ShowPrinter(QWidget *parent)
{
    if (answerer())
        return answerer()(m_printer);
    QPrintDialog dialog(&m_printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

PrintDialog &PrintDialog::of(QWidget *window)
{
    const QString name = QStringLiteral("Drucken1");
    auto *dialog = window->findChild<PrintDialog *>(name, Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new PrintDialog(window);
        dialog->setObjectName(name);
    }
    return *dialog;
}

} // namespace kalvento
