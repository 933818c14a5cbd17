#include "evaluation/reading_rule.h"

#include "core/block_separator.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace kalvento::evaluation {

namespace {

// The longest run of dashes that stands for a missing value; a longer one is a
// ruling line of a printout's header, other text.
constexpr qsizetype kLongestDashRun = 10;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads an entry from left to right; every step either advances or leaves the
// position where it was.
class Cursor {
public:
    explicit Cursor(QByteArrayView text) : m_text(text) {}

    qsizetype pos = 0;

    bool atEnd() const { return pos >= m_text.size(); }
    char at(qsizetype i) const { return i < m_text.size() ? m_text[i] : '\0'; }
    bool blankOrEndAt(qsizetype i) const { return i >= m_text.size() || isBlank(m_text[i]); }

    void skipBlanks()
    {
        while (pos < m_text.size() && isBlank(m_text[pos]))
            ++pos;
    }
    qsizetype digitsFrom(qsizetype i) const
    {
        qsizetype end = i;
        while (end < m_text.size() && isDigit(m_text[end]))
            ++end;
        return end - i;
    }
    bool startsWithAt(qsizetype i, QByteArrayView word) const
    {
        return m_text.size() - i >= word.size() && m_text.sliced(i, word.size()) == word;
    }
    QByteArrayView text() const { return m_text; }

private:
    QByteArrayView m_text;
};

struct Number {
    qsizetype begin = 0;
    qsizetype length = 0;
    int decimals = 0;
    double value = 0;
};

// sign? digits ([.,] digits)? at the cursor, followed by anything; the cursor moves
// past it. Empty when no number stands there or it lies beyond a double.
std::optional<Number> takeNumber(Cursor &c)
{
    qsizetype i = c.pos;
    if (c.at(i) == '+' || c.at(i) == '-')
        ++i;
    const qsizetype whole = c.digitsFrom(i);
    if (whole == 0)
        return std::nullopt;
    i += whole;
    qsizetype fraction = 0;
    if ((c.at(i) == '.' || c.at(i) == ',') && isDigit(c.at(i + 1))) {
        fraction = c.digitsFrom(i + 1);
        i += 1 + fraction;
    }
    Number number;
    number.begin = c.pos;
    number.length = i - c.pos;
    number.decimals = int(qMin<qsizetype>(fraction, 1000));

    // Up to 15 digits make a whole number a double holds exactly, and a power of ten
    // up to 10^22 is exact too: their quotient is the correctly rounded value, as
    // std::from_chars would give it, at a fraction of the cost.
    if (whole + fraction <= 15) {
        std::int64_t mantissa = 0;
        for (qsizetype k = c.pos; k < i; ++k) {
            const char ch = c.text()[k];
            if (isDigit(ch))
                mantissa = mantissa * 10 + (ch - '0');
        }
        static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        number.value = double(mantissa) / kPowers[fraction];
        if (c.text()[c.pos] == '-')
            number.value = -number.value;
        c.pos = i;
        return number;
    }

    // std::from_chars takes no '+' and only a point
    QByteArrayView digits = c.text().sliced(c.pos, number.length);
    if (digits.front() == '+')
        digits = digits.sliced(1);
    std::array<char, 64> small;
    std::string large;
    char *buffer = small.data();
    if (digits.size() > qsizetype(small.size())) {
        large.resize(size_t(digits.size()));
        buffer = large.data();
    }
    for (qsizetype k = 0; k < digits.size(); ++k)
        buffer[k] = digits[k] == ',' ? '.' : digits[k];
    const auto [end, error] = std::from_chars(buffer, buffer + digits.size(), number.value, std::chars_format::fixed);
    if (error != std::errc() || end != buffer + digits.size())
        return std::nullopt;
    c.pos = i;
    return number;
}

// A run of dashes in place of a number ("---", "--.-"): the cursor moves past it.
bool takeDashes(Cursor &c)
{
    qsizetype i = c.pos;
    const auto run = [&c](qsizetype from) {
        qsizetype end = from;
        while (c.at(end) == '-')
            ++end;
        return end - from;
    };
    const qsizetype first = run(i);
    i += first;
    qsizetype second = 0;
    if (first > 0 && (c.at(i) == '.' || c.at(i) == ',') && c.at(i + 1) == '-') {
        second = run(i + 1);
        i += 1 + second;
    }
    if (first + second < 2 || i - c.pos > kLongestDashRun)
        return false;
    c.pos = i;
    return true;
}

struct UnitSpelling {
    QByteArrayView text;
    Unit unit;
};

// Longer spellings first where one begins another.
constexpr std::array<UnitSpelling, 16> kUnitSpellings{{
    {"kA/m", Unit::KiloAmperePerMetre},
    {"A/m", Unit::AmperePerMetre},
    {"\xB5m", Unit::Micrometre},
    {"\xC2\xB5m", Unit::Micrometre},
    {"\xCE\xBCm", Unit::Micrometre},
    {"um", Unit::Micrometre},
    {"mm", Unit::Millimetre},
    {"mils", Unit::Mil},
    {"mil", Unit::Mil},
    {"mT", Unit::MilliTesla},
    {"\xB5T", Unit::MicroTesla},
    {"\xC2\xB5T", Unit::MicroTesla},
    {"\xCE\xBCT", Unit::MicroTesla},
    {"uT", Unit::MicroTesla},
    {"G", Unit::Gauss},
    {"Oe", Unit::Oersted},
}};

// A unit standing alone at the cursor (a blank or the end after it).
Unit takeUnit(Cursor &c)
{
    for (const UnitSpelling &spelling : kUnitSpellings) {
        if (c.startsWithAt(c.pos, spelling.text) && c.blankOrEndAt(c.pos + spelling.text.size())) {
            c.pos += spelling.text.size();
            return spelling.unit;
        }
    }
    return Unit::None;
}

// The unit after a number: right after it, or after blanks, or none. False when
// something else stands right after the number.
bool takeUnitAfterNumber(Cursor &c, Unit &unit)
{
    if (!c.atEnd() && !isBlank(c.at(c.pos))) {
        unit = takeUnit(c);
        return unit != Unit::None;
    }
    c.skipBlanks();
    unit = takeUnit(c);
    return true;
}

// A probe tag: a letter, then letters and digits, short, standing alone.
bool takeTag(Cursor &c, EntryReading &out)
{
    if (!isLetter(c.at(c.pos)))
        return false;
    qsizetype end = c.pos;
    while (isLetter(c.at(end)) || isDigit(c.at(end)))
        ++end;
    if (end - c.pos > kLongestTag || !c.blankOrEndAt(end))
        return false;
    out.tagBegin = c.pos;
    out.tagLength = end - c.pos;
    c.pos = end;
    return true;
}

// The reading's frame after its index: a number or dashes, then an optional unit
// (also right after the number), an optional tag, and nothing else.
bool readValueAndRest(Cursor c, EntryReading &out)
{
    EntryReading reading;
    if (const auto number = takeNumber(c)) {
        reading.kind = EntryKind::Reading;
        reading.value = number->value;
        reading.decimals = number->decimals;
        reading.numberBegin = number->begin;
        reading.numberLength = number->length;
    } else if (takeDashes(c)) {
        reading.kind = EntryKind::InvalidReading;
    } else {
        return false;
    }
    if (!takeUnitAfterNumber(c, reading.unit))
        return false;
    c.skipBlanks();
    takeTag(c, reading);
    c.skipBlanks();
    if (!c.atEnd())
        return false;
    out = reading;
    return true;
}

bool readReading(QByteArrayView entry, EntryReading &out)
{
    Cursor c(entry);
    c.skipBlanks();
    // an index: a whole number, then blanks, or ':' '.' ')' and at least one blank
    const qsizetype indexDigits = c.digitsFrom(c.pos);
    if (indexDigits > 0) {
        Cursor afterIndex = c;
        afterIndex.pos += indexDigits;
        const char next = afterIndex.at(afterIndex.pos);
        bool isIndex = false;
        if (!afterIndex.atEnd() && isBlank(next)) {
            isIndex = true;
        } else if ((next == ':' || next == '.' || next == ')') && afterIndex.pos + 1 < entry.size()
                   && isBlank(afterIndex.at(afterIndex.pos + 1))) {
            ++afterIndex.pos;
            isIndex = true;
        }
        if (isIndex) {
            afterIndex.skipBlanks();
            if (readValueAndRest(afterIndex, out))
                return true;
        }
    }
    return readValueAndRest(c, out);
}

struct Label {
    QByteArrayView word;
    Statistic statistic;
};

constexpr std::array<Label, 12> kLabels{{
    {"n", Statistic::Count},
    {"anzahl", Statistic::Count},
    {"x", Statistic::Mean},
    {"mittel", Statistic::Mean},
    {"mittelwert", Statistic::Mean},
    {"mean", Statistic::Mean},
    {"s", Statistic::Deviation},
    {"std", Statistic::Deviation},
    {"min", Statistic::Minimum},
    {"minimum", Statistic::Minimum},
    {"max", Statistic::Maximum},
    {"maximum", Statistic::Maximum},
}};

// A label, an optional '=' or ':', a number and an optional unit.
bool readGaugeFigure(QByteArrayView entry, EntryReading &out)
{
    Cursor c(entry);
    c.skipBlanks();
    const qsizetype wordBegin = c.pos;
    while (isLetter(c.at(c.pos)))
        ++c.pos;
    const QByteArrayView word = entry.sliced(wordBegin, c.pos - wordBegin);
    if (word.isEmpty())
        return false;
    const Label *label = nullptr;
    for (const Label &candidate : kLabels)
        if (word.size() == candidate.word.size() && word.compare(candidate.word, Qt::CaseInsensitive) == 0)
            label = &candidate;
    if (!label)
        return false;
    c.skipBlanks();
    if (c.at(c.pos) == '=' || c.at(c.pos) == ':') {
        ++c.pos;
        c.skipBlanks();
    } else if (c.pos == wordBegin + word.size()) {
        return false; // "n12": the label must end before the number
    }
    const auto number = takeNumber(c);
    if (!number)
        return false;
    if (label->statistic == Statistic::Count && (number->decimals > 0 || number->value < 0))
        return false;
    EntryReading figure;
    figure.kind = EntryKind::GaugeFigure;
    figure.statistic = label->statistic;
    figure.value = number->value;
    figure.decimals = number->decimals;
    figure.numberBegin = number->begin;
    figure.numberLength = number->length;
    if (!takeUnitAfterNumber(c, figure.unit))
        return false;
    c.skipBlanks();
    if (!c.atEnd())
        return false;
    out = figure;
    return true;
}

} // namespace

QString unitText(Unit unit)
{
    switch (unit) {
    case Unit::None: return {};
    case Unit::Micrometre: return QStringLiteral("µm");
    case Unit::Millimetre: return QStringLiteral("mm");
    case Unit::Mil: return QStringLiteral("mil");
    case Unit::KiloAmperePerMetre: return QStringLiteral("kA/m");
    case Unit::AmperePerMetre: return QStringLiteral("A/m");
    case Unit::MilliTesla: return QStringLiteral("mT");
    case Unit::MicroTesla: return QStringLiteral("µT");
    case Unit::Gauss: return QStringLiteral("G");
    case Unit::Oersted: return QStringLiteral("Oe");
    }
    return {};
}

QString statisticKey(Statistic statistic)
{
    switch (statistic) {
    case Statistic::Count: return QStringLiteral("n");
    case Statistic::Mean: return QStringLiteral("mean");
    case Statistic::Deviation: return QStringLiteral("s");
    case Statistic::Minimum: return QStringLiteral("min");
    case Statistic::Maximum: return QStringLiteral("max");
    }
    return {};
}

EntryReading readEntry(QByteArrayView entry)
{
    EntryReading result;
    if (holdsBlockSeparator(entry)) {
        result.kind = EntryKind::Separator;
        return result;
    }
    if (readReading(entry, result) || readGaugeFigure(entry, result))
        return result;
    return EntryReading();
}

} // namespace kalvento::evaluation
