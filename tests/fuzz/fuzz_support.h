#pragma once
// Shared by the fuzz targets: a failed property aborts with a message, so that
// libFuzzer keeps the input as a crash.

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace kalvento::fuzz {

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut at every byte `separator` into parts (empty parts kept).
inline QList<QByteArray> partsOf(const QByteArray &bytes, char separator)
{
    return bytes.split(separator);
}

} // namespace kalvento::fuzz
