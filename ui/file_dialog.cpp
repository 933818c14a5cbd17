#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace kalvento {

namespace {
CommonFileDialog::Answerer &answerer()
{
    static CommonFileDialog::Answerer a;
    return a;
}
} // namespace

void CommonFileDialog::setAnswerer(Answerer a) { answerer() = std::move(a); }

std::optional<QString> CommonFileDialog::ShowOpen(QWidget *parent) { return show(Mode::Open, parent); }
std::optional<QString> CommonFileDialog::ShowSave(QWidget *parent) { return show(Mode::Save, parent); }

QString CommonFileDialog::qtFilter() const
{
    // "Description|pattern|Description|pattern|": the descriptions carry the patterns
    // in brackets already, so Qt's form is the descriptions joined.
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            out << parts[i];
    return out.join(QStringLiteral(";;"));
}

void CommonFileDialog::forgetFileNameOf(const QStringList &files)
{
    if (FileName.isEmpty())
        return;
    const QFileInfo offered(FileName);
    for (const QString &file : files)
        if (!file.isEmpty() && offered == QFileInfo(file))
            FileName.clear();
}

std::optional<QString> CommonFileDialog::show(Mode mode, QWidget *parent)
{
    std::optional<QString> chosen;
    if (answerer()) {
        chosen = answerer()(mode, *this);
    } else {
        QFileDialog dialog(parent, DialogTitle, InitDir, qtFilter());
        dialog.setAcceptMode(mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(mode == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(DefaultExt);
        if (!FileName.isEmpty())
            dialog.selectFile(FileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen)
        FileName = *chosen;
    return chosen;
}

} // namespace kalvento
