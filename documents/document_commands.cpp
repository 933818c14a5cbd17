#include "documents/document_commands.h"
#include "app/message_box.h"

namespace kalvento {

static void notYet(DocumentHost &host)
{
    showMessage(host.hostWindow(), QStringLiteral("KALVENTO"),
                QStringLiteral("Diese Funktion ist noch nicht verfügbar."), QMessageBox::Information);
}

void saveList(DocumentHost &host) { notYet(host); }
void openList(DocumentHost &host) { notYet(host); }
void printList(DocumentHost &host) { notYet(host); }
void copyList(DocumentHost &host) { notYet(host); }

} // namespace kalvento
