#include "ui/message_box.h"

namespace kalvento {

namespace {
MessageSink &sink()
{
    static MessageSink s;
    return s;
}
} // namespace

void setMessageSink(MessageSink s) { sink() = std::move(s); }

void showMessage(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon)
{
    if (sink()) {
        sink()({title, text, icon});
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace kalvento
