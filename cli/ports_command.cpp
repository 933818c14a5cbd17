#include "cli/ports_command.h"

#include "platform/port_resolution.h"

#include <QFileInfo>
#include <QSet>

namespace kalvento::cli {

namespace {
qsizetype trailingBlanks(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(text.size() - 1 - n) == QLatin1Char(' '))
        ++n;
    return n;
}
} // namespace

QByteArray portsReport(const QString &programFolder)
{
    const QList<SerialDeviceInfo> devices = serialDevices(programFolder);
    QSet<QString> listed; // Windows' COMn is no file: the system's list tells
    for (const SerialDeviceInfo &info : devices)
        listed.insert(info.systemLocation);

    QString text = QStringLiteral("COM-Nummern:\n");
    for (int com = 1; com <= lastListedComNumber; ++com) {
        const QString device = portDevice(com, programFolder);
        // exists() follows a ports/COMn link to its target
        const bool present = QFileInfo::exists(device) || listed.contains(device);
        text += QStringLiteral("  %1 %2 %3\n")
                    .arg(QStringLiteral("COM%1").arg(com), -6)
                    .arg(device, -24)
                    .arg(present ? QStringLiteral("vorhanden") : QStringLiteral("nicht vorhanden"));
    }

    text += QStringLiteral("\nSerielle Geräte:\n");
    if (devices.isEmpty())
        text += QStringLiteral("  keine gefunden\n");
    for (const SerialDeviceInfo &info : devices) {
        QStringList details;
        if (!info.description.isEmpty())
            details << info.description;
        if (!info.manufacturer.isEmpty())
            details << info.manufacturer;
        if (!info.serialNumber.isEmpty())
            details << QStringLiteral("Seriennummer %1").arg(info.serialNumber);
        if (info.vendorId && info.productId)
            details << QStringLiteral("%1:%2")
                           .arg(*info.vendorId, 4, 16, QLatin1Char('0'))
                           .arg(*info.productId, 4, 16, QLatin1Char('0'));
        QStringList numbers;
        for (int n : info.comNumbers)
            numbers << QStringLiteral("COM%1").arg(n);
        const QString com = numbers.isEmpty() ? QStringLiteral("-") : numbers.join(QLatin1Char(','));
        const QString line = QStringLiteral("  %1 %2 %3")
                                 .arg(info.systemLocation, -24)
                                 .arg(com, -6)
                                 .arg(details.join(QStringLiteral(", ")));
        text += line.left(line.size() - trailingBlanks(line)) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

AssignResult assignPort(int comNumber, const QString &device, const QString &programFolder)
{
    ComAssignment made;
    if (const auto reason = assignComNumber(comNumber, device, programFolder, &made))
        return {false, *reason};
    return {true, QStringLiteral("COM%1 führt jetzt auf %2 (Verweis %3).\n").arg(comNumber).arg(made.target, made.link)};
}

} // namespace kalvento::cli
