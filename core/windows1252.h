#pragma once
// The characters of an entry as the list shows them: Windows-1252, Latin-1 for the
// five bytes Windows-1252 leaves undefined. Every byte gives one character, so the
// text decodes back to the same bytes.

#include <QByteArrayView>
#include <QChar>
#include <QString>

namespace kalvento {

QChar windows1252Character(unsigned char byte);
QString windows1252Text(QByteArrayView bytes);

} // namespace kalvento
