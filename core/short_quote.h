#pragma once
// Outside text (a line of "Port.txt", an entry, a command-line argument) quoted in
// a message: at most its first few characters, so that a huge text cannot make a
// message box or a terminal line that freezes the program.

#include <QString>

namespace kalvento {

constexpr qsizetype kShortQuoteLength = 40;

// The text itself when it has at most kShortQuoteLength characters, otherwise its
// first kShortQuoteLength characters and "…" (a surrogate pair is never split).
QString shortQuote(const QString &text);

} // namespace kalvento
