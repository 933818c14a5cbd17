#include "reports/csv_export.h"
#include "core/file_write.h"
#include "core/windows1252.h"

#include <cmath>

namespace kalvento {

std::optional<CsvFormat> csvFormatNamed(const QString &name)
{
    if (name == QLatin1String("de"))
        return CsvFormat::German;
    if (name == QLatin1String("en"))
        return CsvFormat::English;
    return std::nullopt;
}

namespace {

// A spreadsheet takes a field beginning with one of these for a formula (a tab, CR or
// NUL it may drop first, and then does): the characters OWASP names for CSV injection.
bool startsFormula(char c)
{
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r' || c == '\0';
}

class CsvOut {
public:
    explicit CsvOut(CsvFormat format)
        : m_separator(format == CsvFormat::German ? ';' : ','), m_decimal(format == CsvFormat::German ? ',' : '.')
    {
        m_bytes = "\xEF\xBB\xBF";
    }

    void text(const QString &field)
    {
        separate();
        const QByteArray utf8 = field.toUtf8();
        const bool guarded = !utf8.isEmpty() && startsFormula(utf8.front());
        bool quoted = guarded;
        for (char c : utf8)
            if (c == m_separator || c == '"' || c == '\n' || c == '\r')
                quoted = true;
        if (!quoted) {
            m_bytes += utf8;
            return;
        }
        m_bytes += '"';
        if (guarded)
            m_bytes += '\'';
        for (char c : utf8) {
            if (c == '"')
                m_bytes += '"';
            m_bytes += c;
        }
        m_bytes += '"';
    }

    void integer(qint64 value)
    {
        separate();
        m_bytes += QByteArray::number(value);
    }

    // With the entry's decimals; nothing for an invalid reading.
    void number(std::optional<double> value, int decimals)
    {
        separate();
        if (!value || !std::isfinite(*value))
            return;
        QByteArray digits = QByteArray::number(*value, 'f', qBound(0, decimals, 15));
        if (m_decimal != '.')
            digits.replace('.', m_decimal);
        m_bytes += digits;
    }

    void endRow()
    {
        m_bytes += "\r\n";
        m_first = true;
    }

    QByteArray take() { return std::move(m_bytes); }

private:
    void separate()
    {
        if (!m_first)
            m_bytes += m_separator;
        m_first = false;
    }

    QByteArray m_bytes;
    char m_separator;
    char m_decimal;
    bool m_first = true;
};

} // namespace

QByteArray csvBytes(const QList<ExportReading> &readings, CsvFormat format)
{
    CsvOut out(format);
    for (const QString &head : export_text::readingHeads())
        out.text(head);
    out.endRow();
    for (const ExportReading &r : readings) {
        out.integer(r.block);
        out.integer(r.number);
        out.number(r.value, r.decimals);
        out.text(r.unit);
        out.text(export_text::valid(r));
        out.text(windows1252Text(r.entry));
        out.endRow();
    }
    return out.take();
}

std::optional<WriteFailure> writeCsvFile(const QString &path, const QList<ExportReading> &readings, CsvFormat format)
{
    return writeWholeFile(path, csvBytes(readings, format));
}

} // namespace kalvento
