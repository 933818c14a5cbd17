#include "cli/console_io.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace kalvento::cli {

namespace {
UINT g_formerCodePage = 0;
void restoreCodePage() { SetConsoleOutputCP(g_formerCodePage); }
} // namespace

void prepareStandardStreams()
{
    // The document goes to standard output byte for byte: CR LF stays CR LF and
    // byte 26 is data, not the end of a text file.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The messages are UTF-8; a console shows them as such, and gets its own code
    // page back when the tool ends.
    g_formerCodePage = GetConsoleOutputCP();
    if (g_formerCodePage != 0 && g_formerCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(restoreCodePage);
}

} // namespace kalvento::cli
