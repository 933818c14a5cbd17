#pragma once
// Speichern2: the one file dialog shared by open, save, the block files and the
// port-file fallback. Its settings live as long as the window.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace kalvento {

class CommonFileDialog {
public:
    enum class Mode { Open, Save };

    QString DialogTitle = QStringLiteral("Messdaten speichern");
    QString DefaultExt = QStringLiteral("mes");
    QString InitDir;
    QString Filter;   // in the program's own form: "Port File (*.txt)|*.txt|" or "Messdatenfile (*.mes)"
    QString FileName; // the name chosen last, offered again next time

    // Shows the dialog; the chosen path, or nothing when the user cancels.
    std::optional<QString> ShowOpen(QWidget *parent);
    std::optional<QString> ShowSave(QWidget *parent);

    // Tests answer the dialog instead of a person; the answerer sees the settings.
    using Answerer = std::function<std::optional<QString>(Mode, const CommonFileDialog &)>;
    static void setAnswerer(Answerer answerer);

    // The filter text turned into Qt's form ("Port File (*.txt)").
    QString qtFilter() const;

    // Forgets the name chosen last when it names one of these files (by any path):
    // the port file is never offered as the name of a measurement file.
    void forgetFileNameOf(const QStringList &files);

private:
    std::optional<QString> show(Mode mode, QWidget *parent);
};

} // namespace kalvento
