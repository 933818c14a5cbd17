#pragma once
// Opening a local document in the desktop, the way a user double-clicks it.

#include <QString>
#include <functional>

namespace kalvento {

// Hands a local file (the help page) to the desktop, which opens it in the user's
// browser; nothing waits for the browser. When the desktop cannot take the page
// (no desktop opener, no browser or no program for the page's kind), `failed` is
// called, possibly later from the event loop. A missing file opens nothing and
// says nothing.
void openDocument(const QString &path, std::function<void()> failed = {});

// Tests record instead of opening; the hook answers whether the desktop took it.
using OpenDocumentHook = std::function<bool(const QString &)>;
void setOpenDocumentHook(OpenDocumentHook hook);

} // namespace kalvento
