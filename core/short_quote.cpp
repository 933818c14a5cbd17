#include "core/short_quote.h"

namespace kalvento {

QString shortQuote(const QString &text)
{
    if (text.size() <= kShortQuoteLength)
        return text;
    qsizetype cut = kShortQuoteLength;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace kalvento
