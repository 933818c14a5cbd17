#include "instruments/block_split.h"

namespace kalvento {

void resetBlocks(Uchtest &shared)
{
    shared.Blocks = QList<QByteArray>(kBlockSlots);
    shared.BlockIndex = 1;
}

void splitIntoBlocks(const QList<QByteArray> &entries, Uchtest &shared)
{
    shared.DataText.clear();
    if (shared.BlockIndex < 1) // a store never reset starts at block 1 too
        shared.BlockIndex = 1;
    for (const QByteArray &entry : entries) {
        shared.DataText += entry;
        shared.DataText += "\r\n";
        // The text before this entry ends in CR LF and held no separator, and the
        // separator holds no CR or LF: a new one can only lie inside this entry.
        if (!holdsBlockSeparator(entry))
            continue;
        if (shared.BlockIndex > shared.Blocks.size())
            shared.Blocks.resize(shared.BlockIndex);
        shared.Blocks[shared.BlockIndex - 1] += shared.DataText;
        shared.BlockCount = shared.BlockIndex;
        ++shared.BlockIndex;
        shared.DataText.clear();
    }
}

QString blockFilePath(const QString &chosenPath, int number)
{
    return chosenPath + QLatin1Char('(') + QString::number(number) + QStringLiteral(").mes");
}

QByteArray blockFileBytes(const QByteArray &block)
{
    return block + "\r\n";
}

} // namespace kalvento
