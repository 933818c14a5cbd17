#pragma once
// A main window as far as the document commands see it: the list, the file
// dialog, the shared variables, and a record of what was shown and hidden.

#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "core/uchtest.h"
#include "documents/data_list_model.h"
#include "documents/document_commands.h"

#include <QStringList>
#include <QWidget>

namespace kalvento {

class FakeDocumentHost : public DocumentHost {
public:
    explicit FakeDocumentHost(QString folder) : folder(std::move(folder)) {}

    QWidget *hostWindow() override { return &window; }
    DataListModel &dataList() override { return list; }
    CommonFileDialog &fileDialog() override { return dialog; }
    Uchtest &shared() override { return uchtest; }
    QString hostProgramFolder() const override { return folder; }
    void setListVisible(bool visible) override { events << QStringLiteral("stat1 %1").arg(visible ? "shown" : "hidden"); }
    void clearListSelection() override { events << QStringLiteral("stat1 selection cleared"); }
    void setClipboardButtonVisible(bool visible) override
    {
        events << QStringLiteral("Clipboard1 %1").arg(visible ? "shown" : "hidden");
    }
    QStringList portFiles() const override { return ports; }

    QWidget window;
    DataListModel list;
    CommonFileDialog dialog;
    Uchtest uchtest;
    QString folder;
    QStringList events;
    QStringList ports;
};

// Answers the file dialog with one path (or a cancel) and notes the dialog's
// settings in the host's record; collects the messages instead of showing them.
struct DialogAndMessages {
    explicit DialogAndMessages(FakeDocumentHost &host) : host(host)
    {
        CommonFileDialog::setAnswerer([this](CommonFileDialog::Mode mode, const CommonFileDialog &d) {
            this->host.events << QStringLiteral("%1 \"%2\" in %3")
                                     .arg(mode == CommonFileDialog::Mode::Save ? "ShowSave" : "ShowOpen", d.DialogTitle,
                                          d.InitDir);
            offeredFilter = d.Filter;
            offeredName = d.FileName;
            return answer;
        });
        setMessageSink([this](const ShownMessage &m) {
            messages << m;
            this->host.events << QStringLiteral("message");
        });
    }
    ~DialogAndMessages()
    {
        CommonFileDialog::setAnswerer({});
        setMessageSink({});
    }

    FakeDocumentHost &host;
    std::optional<QString> answer;
    QList<ShownMessage> messages;
    QString offeredFilter; // what the dialog offered when it was last shown
    QString offeredName;
};

} // namespace kalvento
