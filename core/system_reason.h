#pragma once
// The system's reason for a failure, in German whatever the locale: the program
// speaks German, and an English "Permission denied" inside a German sentence
// helps no one at the workbench.

#include <QString>

namespace kalvento {

// The German text of a C library error number: the program's own for the
// failures a user meets most (no such device, no permission, device busy or
// gone, disk full, read-only, file too large), otherwise the C library's German
// catalogue where the system has it, otherwise the C library's own text.
QString germanSystemReason(int error);

// The same for a text the C library gave (a Qt error string is such a text where
// Qt passes the system's on): a text that is no C library message stays as it is.
QString germanSystemReason(const QString &systemText);

// The C library's German catalogue: the message's translation, empty when the
// catalogue or the message is not there. The catalogue is read once.
QString libcGermanText(const char *englishMessage);

} // namespace kalvento
