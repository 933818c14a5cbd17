#pragma once
// The line that closes a block of a block printout: 20 underscores in a row. The
// block split and the evaluation decide by this one rule.

#include <QByteArray>
#include <QByteArrayView>

namespace kalvento {

inline const QByteArray kBlockSeparator = QByteArray(20, '_');

// An entry holding the separator anywhere closes a block.
inline bool holdsBlockSeparator(QByteArrayView entry)
{
    return entry.contains(QByteArrayView(kBlockSeparator));
}

} // namespace kalvento
