#include "cli/cli_arguments.h"

#include "core/number_text.h"
#include "core/short_quote.h"
#include "platform/port_resolution.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace kalvento::cli {

namespace {

QString absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

// The menu captions of the window, without their access keys.
QString instrumentCaption(Instrument instrument)
{
    switch (instrument) {
    case Instrument::OrbaScan: return QStringLiteral("ORBA-SCAN FE-K / FN-K (Blockausdruck, XON/XOFF)");
    case Instrument::TemboMaster: return QStringLiteral("TEMBO-SCAN Profi - Master (Blockausdruck)");
    case Instrument::Fx2400: return QStringLiteral("FX-2400 (Blockausdruck)");
    case Instrument::LuxaCable: return QStringLiteral("LUXA-SCAN FE-R / FN mit Kabelanschluss");
    case Instrument::LuxaRadio: return QStringLiteral("LUXA-SCAN FE-R / FN mit Radio Control");
    case Instrument::TemboFN: return QStringLiteral("TEMBO-SCAN FE-R / FN");
    case Instrument::Fx120: return QStringLiteral("FX-120");
    case Instrument::TemboST: return QStringLiteral("TEMBO-SCAN 4/8/16-ST");
    case Instrument::KvrST2: return QStringLiteral("KVR-ST II / TEMBO-SCAN 60F-ST");
    case Instrument::FxuST: return QStringLiteral("FXU-ST");
    }
    return {};
}

ParsedArguments usageError(Command command, const QString &message)
{
    ParsedArguments parsed;
    parsed.command = command;
    parsed.error = message;
    return parsed;
}

ParsedArguments parseTransfer(const QStringList &arguments)
{
    ParsedArguments parsed;
    parsed.command = Command::Transfer;
    for (const QString &argument : arguments)
        if (isHelp(argument)) {
            parsed.help = true;
            return parsed;
        }

    const auto fail = [](const QString &message) { return usageError(Command::Transfer, message); };
    QString instrumentText;
    bool haveInstrument = false;
    bool havePort = false, haveDevice = false, haveOutput = false, haveBlocks = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            if (haveInstrument)
                return fail(QStringLiteral("Überzähliges Argument „%1“.").arg(shortQuote(argument)));
            instrumentText = argument;
            haveInstrument = true;
            continue;
        }

        QString name = argument;
        QString value;
        bool valueGiven = false;
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype eq = argument.indexOf(QLatin1Char('='));
            if (eq > 0) {
                name = argument.left(eq);
                value = argument.mid(eq + 1);
                valueGiven = true;
            }
        }

        bool *seen = nullptr;
        if (name == QLatin1String("--port"))
            seen = &havePort;
        else if (name == QLatin1String("--device"))
            seen = &haveDevice;
        else if (name == QLatin1String("-o"))
            seen = &haveOutput;
        else if (name == QLatin1String("--blocks"))
            seen = &haveBlocks;
        else
            return fail(QStringLiteral("Unbekannte Option „%1“.").arg(shortQuote(argument)));

        if (*seen)
            return fail(QStringLiteral("Die Option %1 ist mehrfach angegeben.").arg(shortQuote(name)));
        *seen = true;
        if (!valueGiven) {
            if (i + 1 >= arguments.size())
                return fail(QStringLiteral("Zur Option %1 fehlt der Wert.").arg(shortQuote(name)));
            value = arguments.at(++i);
        }
        if (value.isEmpty())
            return fail(QStringLiteral("Die Option %1 hat einen leeren Wert.").arg(shortQuote(name)));

        if (name == QLatin1String("--port")) {
            const auto number = portNumberFromText(value);
            if (!number || *number < 1)
                return fail(QStringLiteral("Ungültige Portnummer „%1“.").arg(shortQuote(value)));
            parsed.transfer.port = value;
        } else if (name == QLatin1String("--device")) {
            parsed.transfer.device = value;
        } else if (name == QLatin1String("-o")) {
            parsed.transfer.outputPath = absolute(value);
        } else {
            parsed.transfer.blockBase = absolute(value);
        }
    }

    if (!haveInstrument)
        return fail(QStringLiteral("Kein Gerät angegeben."));
    const auto instrument = instrumentFromId(instrumentText);
    if (!instrument)
        return fail(QStringLiteral("Unbekanntes Gerät „%1“.").arg(shortQuote(instrumentText)));
    if (havePort && haveDevice)
        return fail(QStringLiteral("--port und --device schließen einander aus."));
    parsed.transfer.instrument = *instrument;
    return parsed;
}

ParsedArguments parsePorts(const QStringList &arguments)
{
    ParsedArguments parsed;
    parsed.command = Command::Ports;
    for (const QString &argument : arguments) {
        if (isHelp(argument)) {
            parsed.help = true;
            return parsed;
        }
    }
    if (arguments.isEmpty())
        return parsed;
    if (arguments.first() != QLatin1String("--assign"))
        return usageError(Command::Ports, QStringLiteral("Überzähliges Argument „%1“.").arg(shortQuote(arguments.first())));
    if (arguments.size() < 3)
        return usageError(Command::Ports, QStringLiteral("Zu --assign gehören eine COM-Nummer und ein Gerät."));
    if (arguments.size() > 3)
        return usageError(Command::Ports, QStringLiteral("Überzähliges Argument „%1“.").arg(shortQuote(arguments.at(3))));
    const auto number = wholeNumber(arguments.at(1));
    if (!number || *number != std::floor(*number) || *number < firstAssignableComNumber
        || *number > lastAssignableComNumber)
        return usageError(Command::Ports, QStringLiteral("Ungültige COM-Nummer „%1“: erlaubt sind %2 bis %3.")
                                              .arg(shortQuote(arguments.at(1)))
                                              .arg(firstAssignableComNumber)
                                              .arg(lastAssignableComNumber));
    if (arguments.at(2).isEmpty())
        return usageError(Command::Ports, QStringLiteral("Das Gerät zu --assign ist leer."));
    parsed.assign.comNumber = int(*number);
    parsed.assign.device = arguments.at(2);
    return parsed;
}

} // namespace

ParsedArguments parseArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usageError(Command::General, QStringLiteral("Kein Befehl angegeben."));
    const QString command = arguments.first();
    if (isHelp(command)) {
        ParsedArguments parsed;
        parsed.help = true;
        return parsed;
    }
    if (command == QLatin1String("transfer"))
        return parseTransfer(arguments.mid(1));
    if (command == QLatin1String("ports"))
        return parsePorts(arguments.mid(1));
    return usageError(Command::General, QStringLiteral("Unbekannter Befehl „%1“.").arg(shortQuote(command)));
}

QString usageText(Command command)
{
    const QString synopsis = QStringLiteral(
        "Aufruf:\n"
        "  kalvento-cli transfer GERÄT [--port N | --device PFAD] [-o DATEI] [--blocks BASIS]\n"
        "  kalvento-cli ports [--assign N GERÄTEDATEI]\n"
        "  kalvento-cli [transfer | ports] --help\n");

    if (command == Command::Ports)
        return QStringLiteral(
            "Aufruf: kalvento-cli ports [--assign N GERÄTEDATEI]\n"
            "\n"
            "Zeigt für COM1 bis COM16 das Gerät, auf das die Portnummer führt, und ob es\n"
            "vorhanden ist; danach die seriellen Geräte des Systems mit ihrer Beschreibung.\n"
            "COM-Nummern führen auf den Verweis ports/COMn, sonst auf /dev/ttyUSB(n-1),\n"
            "sonst auf /dev/ttyS(n-1). Die Verweise liegen im Programmordner; ist er für\n"
            "den Benutzer schreibgeschützt (installiertes Programm), zuerst in dessen\n"
            "Datenordner (~/.local/share/kalvento), dann im Programmordner.\n"
            "\n"
            "  --assign N GERÄTEDATEI  gibt dem Gerät (z. B. /dev/ttyACM0) die COM-Nummer N\n"
            "                          (1 bis 16): der Verweis ports/COMN zeigt auf seinen\n"
            "                          festen Namen unter /dev/serial/by-id/, wenn es einen\n"
            "                          hat; andere Verweise auf dieses Gerät entfallen.\n");

    if (command == Command::Transfer) {
        QString text = QStringLiteral(
            "Aufruf: kalvento-cli transfer GERÄT [--port N | --device PFAD] [-o DATEI] [--blocks BASIS]\n"
            "\n"
            "Liest die gespeicherten Messwerte eines Geräts über die serielle Schnittstelle,\n"
            "genau wie der Menüpunkt „Daten Transfer“ des Programms.\n"
            "\n"
            "Geräte:\n");
        for (Instrument instrument : allInstruments())
            text += QStringLiteral("  %1%2\n").arg(instrumentId(instrument), -14).arg(instrumentCaption(instrument));
        text += QStringLiteral(
            "\n"
            "Optionen:\n"
            "  --port N        COM-Nummer N, aufgelöst wie im Programm\n"
            "  --device PFAD   diese Schnittstelle direkt (z. B. /dev/ttyUSB0)\n"
            "                  ohne beide: die Nummer aus „Port.txt“ (die eigene des\n"
            "                  Benutzers zuerst, wenn der Programmordner schreibgeschützt ist)\n"
            "  -o DATEI        Messdaten als .mes-Datei schreiben (sonst Standardausgabe)\n"
            "  --blocks BASIS  Blockausdrucke zusätzlich als BASIS(1).mes, BASIS(2).mes, ...\n"
            "  -h, --help      diese Hilfe\n"
            "\n"
            "Die Taste ESC (auf einem Terminal), Strg+C oder SIGTERM beenden den Empfang wie\n"
            "ESC im Programm: der Transfer wird normal abgeschlossen und die Daten werden\n"
            "geschrieben. Ein zweites Strg+C bricht sofort ab, ohne Ausgabe.\n"
            "\n"
            "Rückgabewert:\n"
            "  0  Transfer normal beendet, Zeilen empfangen\n"
            "  1  Fehler der Schnittstelle oder einer Datei (Empfangenes wird geschrieben,\n"
            "     vollständige Blöcke auch als Blockdateien)\n"
            "  2  falscher Aufruf\n"
            "  3  Startzeichen des Blockausdrucks nicht empfangen\n"
            "  4  beendet, bevor eine Zeile kam: „Keine Daten empfangen.“, kein Dokument\n"
            "     (eine vorhandene -o-Datei bleibt unverändert)\n");
        return text;
    }

    return synopsis + QStringLiteral(
        "\n"
        "Befehle:\n"
        "  transfer   Messwerte eines Geräts empfangen und als .mes-Dokument ausgeben\n"
        "  ports      COM-Nummern und serielle Geräte anzeigen\n");
}

} // namespace kalvento::cli
