#pragma once
// Expected logs kept as files: one entry per line; blank lines and lines starting
// with '#' are for the reader only.

#include <QStringList>

namespace kalvento::test {

QStringList readSequence(const QString &path);

// Empty when equal; otherwise where the two first part, with a few entries around.
QString sequenceDifference(const QStringList &actual, const QStringList &expected);

} // namespace kalvento::test
