#pragma once
// The printout of the data list and Drucken1, the print dialog it goes through.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPrinter>
#include <functional>

class QWidget;

namespace kalvento {

// The lines of the printout of a text of the list: four lines of one blank, then
// every line of the text (each CR LF starts a new one), then the empty line that
// the line end after the text leaves.
QList<QByteArray> printoutLines(const QByteArray &dataText);

// Prints the lines top to bottom on the printer's defaults, one document, a new
// page whenever the next line does not fit; a line is never wrapped. False when
// the printer fails.
bool printLines(QPrinter &printer, const QList<QByteArray> &lines);

// Where a print went, for a message: ' auf "FILE"' for a print to a file, ' auf
// "PRINTER"' otherwise, nothing when the printer has no name.
QString printTarget(const QPrinter &printer);

// Drucken1: the common print dialog on the window's printer. The printer and the
// settings chosen last stay in force for the next print.
class PrintDialog : public QObject {
    Q_OBJECT
public:
    explicit PrintDialog(QObject *parent = nullptr);

    QPrinter &printer() { return m_printer; }

    // Shows the dialog; true when the user chose to print.
    bool ShowPrinter(QWidget *parent);

    // Tests answer the dialog instead of a person: the answerer may set up the
    // printer (a PDF file, say) and returns whether the dialog was accepted.
    using Answerer = std::function<bool(QPrinter &)>;
    static void setAnswerer(Answerer answerer);

    // The print dialog of a window: made on its first use, lives as long as the window.
    static PrintDialog &of(QWidget *window);

private:
    QPrinter m_printer{QPrinter::HighResolution};
};

} // namespace kalvento
