#pragma once
// The document commands of the main window: save, open, print and copy the list.

#include <QString>
#include <QStringList>

class QWidget;

namespace kalvento {

class DataListModel;
class CommonFileDialog;
struct Uchtest;

// What the document commands need of the main window.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    virtual QWidget *hostWindow() = 0;
    virtual DataListModel &dataList() = 0;        // stat1's entries
    virtual CommonFileDialog &fileDialog() = 0;   // Speichern2
    virtual Uchtest &shared() = 0;
    virtual QString hostProgramFolder() const = 0;
    virtual void setListVisible(bool visible) = 0;            // stat1
    virtual void clearListSelection() = 0;                    // stat1
    virtual void setClipboardButtonVisible(bool visible) = 0; // Clipboard1
    // The files that remember the port: never offered as a measurement file.
    virtual QStringList portFiles() const { return {}; }
};

void saveList(DocumentHost &host);  // mnuSpeichern, Ctrl+S
void openList(DocumentHost &host);  // mnuOpen, Ctrl+O
void printList(DocumentHost &host); // mnuDrucken, Ctrl+P
void copyList(DocumentHost &host);  // Clipboard1

} // namespace kalvento
