#include "documents/document_commands.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "core/file_write.h"
#include "core/program_folder.h"
#include "core/uchtest.h"
#include "documents/data_list_model.h"
#include "documents/list_printout.h"
#include "documents/mes_file.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <optional>

namespace kalvento {

namespace {

QString mesFolder(const DocumentHost &host)
{
    return documentsFolder(host.hostProgramFolder());
}

const QString kMesFilter = QStringLiteral("Messdatenfile (*.mes)|*.mes|Alle Dateien (*)|*|");

// Open and save offer measurement files in the mes folder. The name chosen last is
// offered again, unless it is a port file: Enter and "Ja" would fill it with readings.
CommonFileDialog &measurementDialog(DocumentHost &host)
{
    CommonFileDialog &dialog = host.fileDialog();
    dialog.InitDir = mesFolder(host);
    dialog.Filter = kMesFilter;
    dialog.forgetFileNameOf(host.portFiles());
    return dialog;
}

void showFailure(DocumentHost &host, const QString &text)
{
    showMessage(host.hostWindow(), QStringLiteral("KALVENTO"), text, QMessageBox::Warning);
}

} // namespace

void saveList(DocumentHost &host)
{
    Uchtest &shared = host.shared();
    shared.DataText = host.dataList().entries().text();

    const std::optional<QString> path = measurementDialog(host).ShowSave(host.hostWindow());
    if (!path || path->isEmpty())
        return;

    // The file is the text and one further CR LF; listText left room for it.
    shared.DataText += "\r\n";
    const auto failure = writeWholeFile(*path, shared.DataText);
    shared.DataText.chop(2);
    if (failure) {
        showFailure(host, QStringLiteral("Das Messdatenfile \"%1\" konnte nicht gespeichert werden:\n%2\n\n%3")
                              .arg(QDir::toNativeSeparators(*path), failure->reason, existingFileNote(*failure)));
    }
}

void openList(DocumentHost &host)
{
    host.setClipboardButtonVisible(false);
    host.clearListSelection();

    const std::optional<QString> path = measurementDialog(host).ShowOpen(host.hostWindow());
    if (path && !path->isEmpty()) {
        // The list is replaced only by a file read completely: a wrong choice never
        // costs the readings of a transfer not yet saved.
        QByteArray bytes;
        if (const auto reason = readWholeFile(*path, bytes)) {
            showFailure(host, QStringLiteral("Das Messdatenfile \"%1\" konnte nicht geöffnet werden:\n%2\n\n"
                                             "Die Liste bleibt unverändert.")
                                  .arg(QDir::toNativeSeparators(*path), *reason));
        } else {
            host.dataList().setEntries(readMesEntries(bytes));
        }
    }

    host.setListVisible(true);
    host.setClipboardButtonVisible(true);
}

void printList(DocumentHost &host)
{
    std::optional<PrintDialog> windowless;
    PrintDialog &drucken1 = host.hostWindow() ? PrintDialog::of(host.hostWindow()) : windowless.emplace();
    // A cancelled dialog prints nothing.
    if (!drucken1.ShowPrinter(host.hostWindow()))
        return;

    Uchtest &shared = host.shared();
    shared.DataText = host.dataList().entries().text();
    QPrinter &printer = drucken1.printer();
    if (!printLines(printer, printoutLines(shared.DataText))) {
        showFailure(host, QStringLiteral("Die Liste konnte%1 nicht gedruckt werden.\n\n"
                                         "Die Liste bleibt unverändert.")
                              .arg(printTarget(printer)));
    }
}

void copyList(DocumentHost &host)
{
    QClipboard *clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    bool copied = false;
    if (clipboard) {
        clipboard->clear();
        const QString text = DataListModel::displayText(host.dataList().entries().text() + "\r\n");
        clipboard->setText(text);
        // The clipboard reports no failure of its own: read it back.
        copied = clipboard->text() == text;
    }
    if (!copied)
        showFailure(host, QStringLiteral("Die Daten konnten nicht in die Zwischenablage kopiert werden.\n\n"
                                         "Die Liste bleibt unverändert."));
}

} // namespace kalvento
