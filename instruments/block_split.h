#pragma once
// Block printouts: the list cut into blocks at separator lines, and the numbered
// block files. Plain functions, shared by the transfer and the command-line tool.

#include "core/block_separator.h"
#include "core/uchtest.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kalvento {

// The program's room for blocks; a printout with more grows the store.
constexpr int kBlockSlots = 100;

// Empties every block slot and starts filling at block 1.
void resetBlocks(Uchtest &shared);

// Cuts the entries into shared.Blocks: each entry and CR LF go into DataText, and
// a DataText that holds the separator is appended to slot BlockIndex, BlockCount
// set to it and BlockIndex moved on. Lines after the last separator stay in
// DataText. The entries themselves are not changed.
void splitIntoBlocks(const QList<QByteArray> &entries, Uchtest &shared);

// The file of block number (1, 2, ...): the chosen path, "(", number, ")", ".mes".
QString blockFilePath(const QString &chosenPath, int number);

// The bytes of a block file: the block's text, then CR LF.
QByteArray blockFileBytes(const QByteArray &block);

} // namespace kalvento
