#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStringList>

namespace kalvento {

namespace {
CommonFileDialog::Answerer &answerer()
{
    static CommonFileDialog::Answerer a;
    return a;
}
} // namespace

// Qt's file list writes sizes and dates in the system's locale ("62 bytes",
// "13 Dec"); the program's own (German) writes them here.
class GermanFileDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 1)
            return files->isDir(source) ? QString() : QLocale().formattedDataSize(files->size(source));
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
};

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
        // Qt's own dialog, not the desktop's: that one speaks the system's language.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setProxyModel(new GermanFileDetails(&dialog));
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
