// Printing the data list (to real PDF files through the print dialog's code path)
// and copying it to the clipboard.

#include "documents/list_printout.h"
#include "documents/mes_file.h"
#include "fake_document_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QMimeData>
#include <QPageLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvento;

using Entries = QList<QByteArray>;

namespace {

struct PdfWord {
    int page;
    QString text;
    double yMin;
};

struct PdfText {
    int pages = 0;
    QList<PdfWord> words;
};

// The words of a PDF with their places, as pdftotext sees them (points from the top).
PdfText readPdf(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("pdftotext (poppler-utils, scripts/install-deps) failed on %s", qPrintable(path));
    PdfText pdf;
    static const QRegularExpression tag(QStringLiteral(R"re(<page |<word xMin="[^"]*" yMin="([^"]*)"[^>]*>([^<]*)</word>)re"));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("<page "))
            ++pdf.pages;
        else
            pdf.words << PdfWord{pdf.pages, m.captured(2), m.captured(1).toDouble()};
    }
    return pdf;
}

Entries numbered(int count)
{
    Entries entries;
    for (int i = 1; i <= count; ++i)
        entries << QByteArray("Wert-") + QByteArray::number(i).rightJustified(4, '0');
    return entries;
}

} // namespace

class TestPrintCopy : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QRectF m_paintRect; // the printable area in points, as the last print had it

    // Prints through printList with the dialog answered: accepted on a PDF file, or cancelled.
    QString print(FakeDocumentHost &host, const QString &name, bool accept = true)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        PrintDialog::setAnswerer([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            m_paintRect = printer.pageLayout().paintRect(QPageLayout::Point);
            return accept;
        });
        printList(host);
        PrintDialog::setAnswerer({});
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void printoutLines_data()
    {
        QTest::addColumn<QByteArray>("dataText");
        QTest::addColumn<Entries>("lines");
        const Entries blanks(4, " ");
        QTest::newRow("empty list") << QByteArray() << blanks + Entries{""};
        QTest::newRow("A, B") << QByteArray("A\r\nB\r\n") << blanks + Entries{"A", "B", ""};
        QTest::newRow("lone CR and LF stay in their line")
            << QByteArray("a\rb\r\nc\nd\r\n") << blanks + Entries{"a\rb", "c\nd", ""};
        QTest::newRow("empty entry") << QByteArray("\r\nB\r\n") << blanks + Entries{"", "B", ""};
    }

    void printoutLines()
    {
        QFETCH(QByteArray, dataText);
        QFETCH(Entries, lines);
        QCOMPARE(kalvento::printoutLines(dataText), lines);
    }

    // Four blank lines, then the entries one per line, a new page whenever one is full.
    void printToPdf_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<int>("minPages");
        QTest::newRow("empty list: one empty page") << Entries{} << 1;
        QTest::newRow("two entries") << Entries{"A", "B"} << 1;
        QTest::newRow("bytes 128-255 drawn as shown") << Entries{"12,5\xb5m", "\x80-\xe4\xf6\xfc\xdf"} << 1;
        QTest::newRow("runs onto further pages") << numbered(150) << 2;
    }

    void printToPdf()
    {
        QFETCH(Entries, entries);
        QFETCH(int, minPages);

        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        host.list.setLines(entries);
        const PdfText pdf = readPdf(print(host, QStringLiteral("%1.pdf").arg(QTest::currentDataTag())));

        QVERIFY(answers.messages.isEmpty());
        QCOMPARE(host.list.lines(), entries);
        QCOMPARE(host.uchtest.DataText, listText(entries));
        QVERIFY(pdf.pages >= minPages);
        QStringList shown, printed;
        for (const QByteArray &e : entries)
            shown << DataListModel::displayText(e);
        for (const PdfWord &w : pdf.words)
            printed << w.text;
        QCOMPARE(printed, shown);
        if (entries.size() < 2)
            return;

        // Line places: line n of a page has its top at paintTop + n * spacing (plus
        // a constant of the font), and a page takes lines as long as they fit.
        const double spacing = pdf.words[1].yMin - pdf.words[0].yMin;
        QVERIFY(spacing > 0);
        const double top = m_paintRect.top();
        const int linesPerPage = int(m_paintRect.height() / spacing + 1e-6);
        const auto lineOf = [&](const PdfWord &w) { return (w.yMin - top) / spacing; };
        QCOMPARE(qRound(lineOf(pdf.words[0])), 4);
        int line = 4;
        int page = 1;
        for (const PdfWord &w : pdf.words) {
            if (line == linesPerPage) {
                line = 0;
                ++page;
            }
            QCOMPARE(w.page, page);
            QVERIFY2(qAbs(lineOf(w) - line - (lineOf(pdf.words[0]) - 4)) < 0.05,
                     qPrintable(QStringLiteral("%1 on line %2 of page %3").arg(w.text).arg(lineOf(w)).arg(page)));
            ++line;
        }
        QCOMPARE(page, pdf.pages);
    }

    void longLinesAreNotWrapped()
    {
        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        QByteArray spaced;
        for (int i = 0; i < 60; ++i)
            spaced += "lang" + QByteArray::number(i) + ' ';
        host.list.setLines({"erste", spaced, "L" + QByteArray(400, 'x'), "letzte"});
        const PdfText pdf = readPdf(print(host, QStringLiteral("lang.pdf")));

        QCOMPARE(pdf.pages, 1);
        QMap<QString, double> y;
        QSet<double> spacedRows;
        for (const PdfWord &w : pdf.words) {
            y[w.text.left(4)] = w.yMin;
            if (w.text.startsWith(QLatin1String("lang")))
                spacedRows << w.yMin;
        }
        QCOMPARE(spacedRows.size(), 1); // all sixty words on one line
        const double spacing = y[QStringLiteral("lang")] - y[QStringLiteral("erst")];
        QCOMPARE(qRound((y[QStringLiteral("letz")] - y[QStringLiteral("erst")]) / spacing), 3);
    }

    void cancelledDialogPrintsNothing()
    {
        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        host.list.setLines({"A", "B"});
        const QString path = print(host, QStringLiteral("abgebrochen.pdf"), false);

        QVERIFY(!QFile::exists(path));
        QVERIFY(answers.messages.isEmpty());
        QCOMPARE(host.list.lines(), Entries({"A", "B"}));
    }

    void printerChosenLastStaysInForce()
    {
        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        host.list.setLines({"erster"});
        const QString path = print(host, QStringLiteral("drucker.pdf"));
        QVERIFY(QFile::remove(path));

        host.list.setLines({"zweiter"});
        PrintDialog::setAnswerer([](QPrinter &) { return true; }); // O.K. without a change
        printList(host);
        PrintDialog::setAnswerer({});

        QCOMPARE(readPdf(path).words.value(0).text, QStringLiteral("zweiter"));
    }

    void printerFailureSaysSoAndKeepsTheList()
    {
        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        host.list.setLines({"A", "B"});
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        const QString path = print(host, QStringLiteral("fehlt/druck.pdf"));

        QVERIFY(!QFile::exists(path));
        QCOMPARE(host.list.lines(), Entries({"A", "B"}));
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.messages[0].text,
                 QStringLiteral("Die Liste konnte auf \"%1\" nicht gedruckt werden.\n\nDie Liste bleibt unverändert.").arg(path));
    }

    void copy_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QString>("text");
        QTest::newRow("A, B") << Entries{"A", "B"} << QStringLiteral("A\r\nB\r\n\r\n");
        QTest::newRow("empty list") << Entries{} << QStringLiteral("\r\n");
        QTest::newRow("bytes 128-255 as shown")
            << Entries{"12,5\xb5m", "\x80\x81\x9f", " x "} << QStringLiteral(u"12,5\u00b5m\r\n\u20ac\u0081\u0178\r\n x \r\n\r\n");
        QTest::newRow("lone LF inside") << Entries{"a\nb"} << QStringLiteral("a\nb\r\n\r\n");
        // The list draws these as control pictures and cut; the clipboard takes the entries.
        QTest::newRow("control characters as they came") << Entries{"\n12\x7f\x1b"}
                                                         << QStringLiteral("\n12\x7f\x1b\r\n\r\n");
        QTest::newRow("an entry longer than its row draws")
            << Entries{QByteArray(100000, 'x') + "\r!"} << QString(100000, u'x') + QStringLiteral("\r!\r\n\r\n");
    }

    void copy()
    {
        QFETCH(Entries, entries);
        QFETCH(QString, text);

        auto *former = new QMimeData;
        former->setText(QStringLiteral("vorher"));
        former->setHtml(QStringLiteral("<b>vorher</b>"));
        former->setData(QStringLiteral("application/x-vorher"), "vorher");
        QGuiApplication::clipboard()->setMimeData(former);

        FakeDocumentHost host(m_dir.path());
        DialogAndMessages answers(host);
        host.list.setLines(entries);
        host.uchtest.DataText = "unberührt";

        copyList(host);

        const QMimeData *now = QGuiApplication::clipboard()->mimeData();
        QVERIFY(now);
        QCOMPARE(now->formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(now->text(), text);
        QVERIFY(answers.messages.isEmpty());
        QCOMPARE(host.list.lines(), entries);
        QCOMPARE(host.uchtest.DataText, QByteArray("unberührt"));
    }
};

QTEST_MAIN(TestPrintCopy)
#include "test_print_copy.moc"
