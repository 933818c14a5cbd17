#pragma once
// A PDF read back as poppler's pdftotext reads it (poppler-utils, scripts/install-deps):
// what a user searching or copying the document gets.

#include <QString>
#include <QStringList>

namespace kalvento::test {

struct PdfPages {
    bool ok = false;     // pdftotext read the file
    QStringList pages;   // each page's text, laid out as on the page (-layout)
    int pageCount = 0;   // as pdfinfo counts them
    QString error;

    // Every page's text with runs of blanks and line ends made one blank: a text
    // wrapped over two lines is found as one.
    QString flat() const;
};

PdfPages readPdfPages(const QString &path);

} // namespace kalvento::test
