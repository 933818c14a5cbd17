#pragma once
#include <QByteArray>
#include <QString>

namespace kalvento::cli {

constexpr int lastListedComNumber = 16;

// `kalvento-cli ports`: for COM1 to COM16 the device each number leads to and
// whether it is there, then the serial devices of the system.
QByteArray portsReport(const QString &programFolder);

// `kalvento-cli ports --assign N DEVICE`: gives the device COM number N; the
// line that says what was done, or the German reason when nothing was.
struct AssignResult {
    bool ok = false;
    QString text;
};
AssignResult assignPort(int comNumber, const QString &device, const QString &programFolder);

} // namespace kalvento::cli
