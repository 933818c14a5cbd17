#pragma once
// Opening a local document in the desktop, the way a user double-clicks it.

#include <QString>
#include <functional>

namespace kalvento {

// Opens a local file (the help page) in the user's browser. A missing file opens
// nothing and says nothing.
void openDocument(const QString &path);

// Tests record instead of opening.
using OpenDocumentHook = std::function<void(const QString &)>;
void setOpenDocumentHook(OpenDocumentHook hook);

} // namespace kalvento
