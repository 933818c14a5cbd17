#pragma once
// Every message box of the program goes through here, so that tests can answer
// and record them instead of blocking on a modal window.

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace kalvento {

struct ShownMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Shows a message box with an O.K. button only and waits until it is closed.
void showMessage(QWidget *parent, const QString &title, const QString &text,
                 QMessageBox::Icon icon = QMessageBox::Warning);

// Tests install a sink: messages go to it and no window is shown.
using MessageSink = std::function<void(const ShownMessage &)>;
void setMessageSink(MessageSink sink);

} // namespace kalvento
