#include "reports/xlsx_export.h"
#include "core/file_write.h"
#include "core/windows1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

#include <array>
#include <cmath>

namespace kalvento {

namespace {

constexpr qsizetype kCellCharacters = 32'767;
constexpr int kMaxDecimals = 15;

class Workbook {
public:
    Workbook(const QString &path, const QString &tmpdir)
        : m_tmpdir(QFile::encodeName(tmpdir))
    {
        // Constant memory: each row goes to a temporary file as it is written, so a
        // large list costs no more than a small one; strings are stored in their cells.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_book)
            return;
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        m_wrap = workbook_add_format(m_book);
        format_set_text_wrap(m_wrap);
        format_set_align(m_wrap, LXW_ALIGN_VERTICAL_TOP);
    }
    ~Workbook()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    bool valid() const { return m_book; }

    lxw_worksheet *sheet(const char *name)
    {
        lxw_worksheet *s = workbook_add_worksheet(m_book, name);
        if (!s)
            note(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return s;
    }

    void text(lxw_worksheet *s, int row, int col, const QString &value, lxw_format *format = nullptr)
    {
        if (value.isEmpty())
            return;
        QString cell = value;
        if (cell.size() > kCellCharacters) {
            cell.truncate(kCellCharacters - 1);
            if (cell.back().isHighSurrogate())
                cell.chop(1);
            cell += QChar(0x2026); // …
        }
        // A string, whatever it begins with: never a formula.
        note(worksheet_write_string(s, row, col, cell.toUtf8().constData(), format));
    }

    void number(lxw_worksheet *s, int row, int col, std::optional<double> value, int decimals)
    {
        if (value && std::isfinite(*value))
            note(worksheet_write_number(s, row, col, *value, decimalFormat(decimals)));
    }

    void count(lxw_worksheet *s, int row, int col, qint64 value)
    {
        note(worksheet_write_number(s, row, col, double(value), decimalFormat(0)));
    }

    void heads(lxw_worksheet *s, const QStringList &heads)
    {
        for (int col = 0; col < heads.size(); ++col)
            text(s, 0, col, heads[col], m_bold);
        worksheet_freeze_panes(s, 1, 0);
    }

    void width(lxw_worksheet *s, int col, double characters, lxw_format *format = nullptr)
    {
        note(worksheet_set_column(s, col, col, characters, format));
    }

    lxw_format *bold() const { return m_bold; }
    lxw_format *wrap() const { return m_wrap; }

    // The first failure, as libxlsxwriter names it.
    std::optional<QString> close()
    {
        const lxw_error closed = workbook_close(m_book);
        m_book = nullptr; // closing frees it
        note(closed);
        if (m_error == LXW_NO_ERROR)
            return std::nullopt;
        return QString::fromUtf8(lxw_strerror(m_error));
    }

private:
    // "0", "0.0", "0.00", ...: the number keeps every digit, the cell shows these.
    lxw_format *decimalFormat(int decimals)
    {
        decimals = qBound(0, decimals, kMaxDecimals);
        lxw_format *&format = m_decimals[size_t(decimals)];
        if (!format) {
            format = workbook_add_format(m_book);
            const QByteArray code = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            format_set_num_format(format, code.constData());
        }
        return format;
    }

    void note(lxw_error error)
    {
        if (m_error == LXW_NO_ERROR)
            m_error = error;
    }

    QByteArray m_tmpdir;
    lxw_workbook *m_book = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_wrap = nullptr;
    std::array<lxw_format *, kMaxDecimals + 1> m_decimals{};
    lxw_error m_error = LXW_NO_ERROR;
};

void writeReadings(Workbook &book, const QList<ExportReading> &readings)
{
    lxw_worksheet *s = book.sheet("Messwerte");
    if (!s)
        return;
    book.heads(s, export_text::readingHeads());
    book.width(s, 0, 7);
    book.width(s, 1, 6);
    book.width(s, 2, 10);
    book.width(s, 3, 8);
    book.width(s, 4, 7);
    book.width(s, 5, 40);
    int row = 1;
    for (const ExportReading &r : readings) {
        book.count(s, row, 0, r.block);
        book.count(s, row, 1, r.number);
        book.number(s, row, 2, r.value, r.decimals);
        book.text(s, row, 3, r.unit);
        book.text(s, row, 4, export_text::valid(r));
        book.text(s, row, 5, windows1252Text(r.entry));
        ++row;
    }
}

void writeFigures(Workbook &book, const ExportTable &table)
{
    lxw_worksheet *s = book.sheet("Statistik");
    if (!s)
        return;
    book.heads(s, {QStringLiteral("Block"), QStringLiteral("Einheit"), QStringLiteral("n"), QStringLiteral("Mittelwert"),
                   QStringLiteral("s"), QStringLiteral("Min"), QStringLiteral("Max"), QStringLiteral("Spannweite"),
                   QStringLiteral("VK %"), QStringLiteral("ungültig"), QStringLiteral("Ergebnis"),
                   QStringLiteral("Begründung"), QStringLiteral("Hinweise")});
    for (int col = 0; col < 10; ++col)
        book.width(s, col, col == 3 || col == 7 ? 11 : 8);
    book.width(s, 10, 16);
    book.width(s, 11, 50, book.wrap());
    book.width(s, 12, 50, book.wrap());
    int row = 1;
    for (const ExportBlock &b : table.blocks) {
        book.count(s, row, 0, b.block);
        book.text(s, row, 1, b.unit);
        book.count(s, row, 2, b.n);
        book.number(s, row, 3, b.mean, b.meanDecimals);
        book.number(s, row, 4, b.s, b.meanDecimals);
        book.number(s, row, 5, b.min, b.decimals);
        book.number(s, row, 6, b.max, b.decimals);
        book.number(s, row, 7, b.range, b.decimals);
        book.number(s, row, 8, b.cv, 1);
        book.count(s, row, 9, b.invalid);
        book.text(s, row, 10, b.verdict);
        book.text(s, row, 11, b.reasons.join(QLatin1Char('\n')), book.wrap());
        book.text(s, row, 12, b.notes.join(QLatin1Char('\n')), book.wrap());
        ++row;
    }
    if (!table.rule.isEmpty()) {
        ++row;
        book.text(s, row, 0, QStringLiteral("Regel"), book.bold());
        book.text(s, row, 1, table.rule);
        ++row;
        book.text(s, row, 0, QStringLiteral("Gesamtergebnis"), book.bold());
        book.text(s, row, 1, table.verdict);
    }
}

// A failure before the target is touched.
WriteFailure untouched(const QString &reason)
{
    return WriteFailure{reason, WriteFailure::Existing::Unchanged};
}

} // namespace

std::optional<WriteFailure> writeXlsxFile(const QString &path, const ExportTable &table)
{
    if (table.readings.size() > kXlsxMaxReadings)
        return untouched(QStringLiteral("%1 Messwerte sind mehr, als ein Tabellenblatt fasst (höchstens %2).")
                             .arg(table.readings.size())
                             .arg(kXlsxMaxReadings));

    // libxlsxwriter writes to a file name: the workbook is made in a temporary folder
    // and then put in place as every document is, whole or not at all.
    QTemporaryDir work;
    if (!work.isValid())
        return untouched(work.errorString());
    const QString made = work.filePath(QStringLiteral("export.xlsx"));
    {
        Workbook book(made, work.path());
        if (!book.valid())
            return untouched(QString::fromUtf8(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE)));
        writeReadings(book, table.readings);
        writeFigures(book, table);
        if (auto reason = book.close())
            return untouched(*reason);
    }
    QByteArray bytes;
    if (auto reason = readWholeFile(made, bytes))
        return untouched(*reason);
    return writeWholeFile(path, bytes);
}

} // namespace kalvento
