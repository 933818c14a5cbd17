#include "sim/playout.h"

#include <cstdint>

namespace kalvento::sim {

QByteArray junkChunk()
{
    return QByteArrayLiteral("\xFF\xFE\x80\xA7");
}

QByteArray lineNoise(int n)
{
    QByteArray noise;
    noise.reserve(n);
    std::uint32_t state = 0x5EED;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        noise += char(127 + (state >> 16) % 129);
    }
    return noise;
}

QList<Piece> playout(const InstrumentBehaviour &instrument, const QList<QByteArray> &lines,
                     const SimOptions &options)
{
    const QByteArray lineEnd = options.lineEnd.value_or(instrument.lineEnd);
    QList<Piece> pieces;
    if (options.noise > 0)
        pieces.append({Piece::Noise, lineNoise(options.noise)});
    if (instrument.start == StartKind::StartMark)
        pieces.append({Piece::StartMark, bytes::StartMark + (options.markLineEnd ? lineEnd : QByteArray())});
    int n = 0;
    for (const QByteArray &line : lines) {
        pieces.append({Piece::Line, line + lineEnd});
        if (options.junkEvery > 0 && ++n % options.junkEvery == 0)
            pieces.append({Piece::Junk, junkChunk()});
    }
    if (options.endLine)
        pieces.append({Piece::Line, "End" + lineEnd});
    if (options.eofChar)
        pieces.append({Piece::EndOfFile, QByteArray(1, '\x1a')});
    return pieces;
}

int lineCount(const QList<Piece> &pieces)
{
    int count = 0;
    for (const Piece &piece : pieces) {
        if (piece.kind == Piece::Line)
            ++count;
    }
    return count;
}

} // namespace kalvento::sim
