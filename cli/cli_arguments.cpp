#include "cli/cli_arguments.h"

#include "core/number_text.h"
#include "evaluation/german_numbers.h"
#include "core/short_quote.h"
#include "platform/port_resolution.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <functional>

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

// One option of a command: its name, whether a value follows it (as the next
// argument or after '='), whether it may be given more than once, and what it does
// with the value; a message stops the walk as bad usage.
struct CommandOption {
    QString name;
    bool takesValue = true;
    bool repeatable = false;
    std::function<std::optional<QString>(const QString &value)> apply;
};

// Walks a command's arguments: options by their table, everything else (and "-")
// handed to `operand`. The first bad usage ends the walk with its message.
std::optional<QString> walkArguments(const QStringList &arguments, const QList<CommandOption> &options,
                                     const std::function<std::optional<QString>(const QString &)> &operand)
{
    QStringList seen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            if (auto error = operand(argument))
                return error;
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
        const auto option = std::find_if(options.cbegin(), options.cend(),
                                       [&name](const CommandOption &o) { return o.name == name; });
        if (option == options.cend())
            return QStringLiteral("Unbekannte Option „%1“.").arg(shortQuote(argument));
        if (!option->repeatable && seen.contains(name))
            return QStringLiteral("Die Option %1 ist mehrfach angegeben.").arg(shortQuote(name));
        seen << name;
        if (!option->takesValue) {
            if (valueGiven)
                return QStringLiteral("Die Option %1 nimmt keinen Wert.").arg(shortQuote(name));
        } else {
            if (!valueGiven) {
                if (i + 1 >= arguments.size())
                    return QStringLiteral("Zur Option %1 fehlt der Wert.").arg(shortQuote(name));
                value = arguments.at(++i);
            }
            if (value.isEmpty())
                return QStringLiteral("Die Option %1 hat einen leeren Wert.").arg(shortQuote(name));
        }
        if (auto error = option->apply(value))
            return error;
    }
    return std::nullopt;
}

// Options that only keep their value: as given, as an absolute path, or set a flag.
CommandOption textOption(const QString &name, QString &target)
{
    return {name, true, false, [&target](const QString &value) -> std::optional<QString> {
                target = value;
                return std::nullopt;
            }};
}

CommandOption pathOption(const QString &name, QString &target)
{
    return {name, true, false, [&target](const QString &value) -> std::optional<QString> {
                target = absolute(value);
                return std::nullopt;
            }};
}

CommandOption flagOption(const QString &name, bool &target)
{
    return {name, false, false, [&target](const QString &) -> std::optional<QString> {
                target = true;
                return std::nullopt;
            }};
}

// The start of a command's parse: --help anywhere among its arguments wins.
ParsedArguments commandOf(Command command, const QStringList &arguments)
{
    ParsedArguments parsed;
    parsed.command = command;
    parsed.help = std::any_of(arguments.cbegin(), arguments.cend(), isHelp);
    return parsed;
}

// The single operand of a command, by its name in the messages.
std::function<std::optional<QString>(const QString &)> singleOperand(QString &target, bool &given)
{
    return [&target, &given](const QString &argument) -> std::optional<QString> {
        if (given)
            return QStringLiteral("Überzähliges Argument „%1“.").arg(shortQuote(argument));
        target = argument;
        given = true;
        return std::nullopt;
    };
}

ParsedArguments parseTransfer(const QStringList &arguments)
{
    ParsedArguments parsed = commandOf(Command::Transfer, arguments);
    if (parsed.help)
        return parsed;

    TransferOptions &transfer = parsed.transfer;
    const QList<CommandOption> options{
        {QStringLiteral("--port"), true, false,
         [&transfer](const QString &value) -> std::optional<QString> {
             const auto number = portNumberFromText(value);
             if (!number || *number < 1)
                 return QStringLiteral("Ungültige Portnummer „%1“.").arg(shortQuote(value));
             transfer.port = value;
             return std::nullopt;
         }},
        textOption(QStringLiteral("--device"), transfer.device),
        pathOption(QStringLiteral("-o"), transfer.outputPath),
        pathOption(QStringLiteral("--blocks"), transfer.blockBase),
    };
    QString instrumentText;
    bool haveInstrument = false;
    if (const auto error = walkArguments(arguments, options, singleOperand(instrumentText, haveInstrument)))
        return usageError(Command::Transfer, *error);

    const auto fail = [](const QString &message) { return usageError(Command::Transfer, message); };
    if (!haveInstrument)
        return fail(QStringLiteral("Kein Gerät angegeben."));
    const auto instrument = instrumentFromId(instrumentText);
    if (!instrument)
        return fail(QStringLiteral("Unbekanntes Gerät „%1“.").arg(shortQuote(instrumentText)));
    if (!transfer.port.isEmpty() && !transfer.device.isEmpty())
        return fail(QStringLiteral("--port und --device schließen einander aus."));
    transfer.instrument = *instrument;
    return parsed;
}

// The option that sets a limit, for the messages.
QString limitOption(evaluation::LimitField field)
{
    switch (field) {
    case evaluation::LimitField::Nominal: return QStringLiteral("--nominal");
    case evaluation::LimitField::Minimum: return QStringLiteral("--min");
    case evaluation::LimitField::Maximum: return QStringLiteral("--max");
    case evaluation::LimitField::SpotSize: return QStringLiteral("--spot");
    }
    return {};
}

ParsedArguments parseStats(const QStringList &arguments)
{
    using namespace evaluation;
    ParsedArguments parsed = commandOf(Command::Stats, arguments);
    if (parsed.help)
        return parsed;

    StatsOptions &stats = parsed.stats;
    RuleLimits &limits = stats.limits;
    QList<LimitField> given;
    bool csvFormatGiven = false;
    bool fieldsGiven = false;
    const auto number = [&given](LimitField field, std::optional<double> &target) {
        return [field, &target, &given](const QString &value) -> std::optional<QString> {
            const auto read = readDecimal(value);
            if (!read)
                return QStringLiteral("Ungültige Zahl „%1“ zu %2.").arg(shortQuote(value), limitOption(field));
            target = *read;
            given << field;
            return std::nullopt;
        };
    };
    const QList<CommandOption> options{
        {QStringLiteral("--rule"), true, false,
         [&limits](const QString &value) -> std::optional<QString> {
             limits.rule = ruleFromName(value);
             if (!limits.rule)
                 return QStringLiteral("Unbekannte Regel „%1“: erlaubt sind plain, iso19840, imo-pspc, sspc-pa2.")
                     .arg(shortQuote(value));
             return std::nullopt;
         }},
        {QStringLiteral("--nominal"), true, false, number(LimitField::Nominal, limits.nominal)},
        {QStringLiteral("--min"), true, false, number(LimitField::Minimum, limits.minimum)},
        {QStringLiteral("--max"), true, false, number(LimitField::Maximum, limits.maximum)},
        {QStringLiteral("--spot"), true, false,
         [&limits, &given](const QString &value) -> std::optional<QString> {
             const auto read = wholeNumber(value);
             if (!read || *read != std::floor(*read) || *read < 1 || *read > 1000000)
                 return QStringLiteral("Ungültige Zahl „%1“ zu --spot: erwartet ist eine ganze Zahl ab 1.")
                     .arg(shortQuote(value));
             limits.spotSize = int(*read);
             given << LimitField::SpotSize;
             return std::nullopt;
         }},
        flagOption(QStringLiteral("--json"), stats.json),
        pathOption(QStringLiteral("--xlsx"), stats.xlsxPath),
        pathOption(QStringLiteral("--csv"), stats.csvPath),
        {QStringLiteral("--csv-format"), true, false,
         [&stats, &csvFormatGiven](const QString &value) -> std::optional<QString> {
             const auto format = csvFormatNamed(value);
             if (!format)
                 return QStringLiteral("Unbekanntes CSV-Format „%1“: erlaubt sind de und en.").arg(shortQuote(value));
             stats.csvFormat = *format;
             csvFormatGiven = true;
             return std::nullopt;
         }},
        pathOption(QStringLiteral("--report"), stats.reportPath),
        {QStringLiteral("--field"), true, true,
         [&stats, &fieldsGiven](const QString &value) -> std::optional<QString> {
             const qsizetype eq = value.indexOf(QLatin1Char('='));
             const auto field = eq > 0 ? reportFieldFromKey(QStringView(value).left(eq)) : std::nullopt;
             if (!field) {
                 QStringList names;
                 for (ReportField f : kReportFields)
                     names << reportFieldKey(f);
                 return QStringLiteral("Ungültiges Feld „%1“ zu --field: erwartet ist NAME=TEXT mit NAME aus %2.")
                     .arg(shortQuote(value), names.join(QStringLiteral(", ")));
             }
             stats.reportHead[*field] = value.mid(eq + 1);
             fieldsGiven = true;
             return std::nullopt;
         }},
    };
    QString input;
    bool haveInput = false;
    if (const auto error = walkArguments(arguments, options, singleOperand(input, haveInput)))
        return usageError(Command::Stats, *error);

    const auto fail = [](const QString &message) { return usageError(Command::Stats, message); };
    if (!haveInput)
        return fail(QStringLiteral("Keine Datei angegeben (oder - für die Standardeingabe)."));
    if (input.isEmpty())
        return fail(QStringLiteral("Der Dateiname ist leer."));
    stats.input = input == QLatin1String("-") ? input : absolute(input);
    if (csvFormatGiven && stats.csvPath.isEmpty())
        return fail(QStringLiteral("--csv-format gilt nur zusammen mit --csv."));
    for (LimitField field : given) {
        if (!limits.rule)
            return fail(QStringLiteral("%1 gilt nur zusammen mit --rule.").arg(limitOption(field)));
        if (!ruleUses(*limits.rule, field))
            return fail(QStringLiteral("Die Regel %1 verwendet %2 nicht.").arg(ruleName(*limits.rule), limitOption(field)));
    }
    if (const auto problem = checkLimits(limits))
        return fail(QStringLiteral("%1 (%2)").arg(problem->text, limitOption(problem->field)));
    if (fieldsGiven && stats.reportPath.isEmpty())
        return fail(QStringLiteral("--field gilt nur zusammen mit --report."));
    return parsed;
}

ParsedArguments parsePorts(const QStringList &arguments)
{
    ParsedArguments parsed = commandOf(Command::Ports, arguments);
    if (parsed.help)
        return parsed;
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
    if (command == QLatin1String("stats"))
        return parseStats(arguments.mid(1));
    return usageError(Command::General, QStringLiteral("Unbekannter Befehl „%1“.").arg(shortQuote(command)));
}

QString usageText(Command command)
{
    const QString synopsis = QStringLiteral(
        "Aufruf:\n"
        "  kalvento-cli transfer GERÄT [--port N | --device PFAD] [-o DATEI] [--blocks BASIS]\n"
        "  kalvento-cli ports [--assign N GERÄTEDATEI]\n"
        "  kalvento-cli stats DATEI|- [--rule REGEL] [--nominal X] [--min X] [--max X] [--spot N] [--json]\n"
        "                    [--report DATEI.pdf [--field NAME=TEXT ...]]\n"
        "                    [--xlsx DATEI] [--csv DATEI [--csv-format de|en]]\n"
        "  kalvento-cli [transfer | ports | stats] --help\n");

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

    if (command == Command::Stats)
        return QStringLiteral(
            "Aufruf: kalvento-cli stats DATEI|- [--rule REGEL] [--nominal X] [--min X] [--max X]\n"
            "                          [--spot N] [--json] [--report DATEI.pdf [--field NAME=TEXT ...]]\n"
            "                          [--xlsx DATEI] [--csv DATEI [--csv-format de|en]]\n"
            "\n"
            "Liest eine .mes-Datei (oder mit - die Standardeingabe, etwa von\n"
            "„kalvento-cli transfer ... |“) und zeigt je Block Anzahl, Mittelwert,\n"
            "Standardabweichung, Minimum, Maximum, Spannweite, Variationskoeffizient und\n"
            "ungültige Messwerte, mit einer Regel auch das Prüfergebnis.\n"
            "\n"
            "Regeln:\n"
            "  plain      --min und/oder --max: jeder Messwert innerhalb, Grenzen eingeschlossen\n"
            "  iso19840   --nominal NDFT [--max X]: 80-20-Regel nach ISO 19840\n"
            "  imo-pspc   --nominal NDFT: 90/10-Regel nach IMO PSPC\n"
            "  sspc-pa2   --min X --max X [--spot N]: Spot- und Flächengrenzen nach\n"
            "             SSPC-PA 2, N Messwerte je Spot (Vorgabe 3)\n"
            "\n"
            "Optionen:\n"
            "  --rule REGEL   Prüfregel (siehe oben)\n"
            "  --nominal X    Sollschichtdicke (NDFT)\n"
            "  --min X        Minimum\n"
            "  --max X        Maximum\n"
            "  --spot N       Messwerte je Spot\n"
            "  --json         ein JSON-Objekt statt der Tabelle\n"
            "  --report DATEI.pdf\n"
            "                 zusätzlich den Prüfbericht als PDF schreiben\n"
            "  --field NAME=TEXT\n"
            "                 ein Feld des Berichtskopfs, mehrfach: auftrag, pruefort,\n"
            "                 pruefer, messgeraet, sonde, datum (Vorgabe: heute), bemerkung\n"
            "  --xlsx DATEI   zusätzlich Messwerte und Statistik als Excel-Arbeitsmappe\n"
            "  --csv DATEI    zusätzlich die Messwerte als CSV-Datei (UTF-8)\n"
            "  --csv-format de|en\n"
            "                 de: Semikolon und Dezimalkomma (Vorgabe),\n"
            "                 en: Komma und Dezimalpunkt\n"
            "  -h, --help     diese Hilfe\n"
            "\n"
            "Zahlen mit Dezimalpunkt oder Dezimalkomma; Grenzwerte in der Einheit der Messwerte.\n"
            "\n"
            "Rückgabewert:\n"
            "  0  bestanden, oder ohne Regel\n"
            "  1  Fehler beim Lesen der Datei, beim Schreiben des Berichts oder eines Exports\n"
            "  2  falscher Aufruf (etwa eine Regel ohne ihre Grenzwerte)\n"
            "  5  nicht bestanden: ein Block verfehlt die Regel, oder kein Block enthält\n"
            "     Messwerte\n");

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
        "  ports      COM-Nummern und serielle Geräte anzeigen\n"
        "  stats      Kennwerte je Block und Prüfergebnis einer .mes-Datei\n");
}

} // namespace kalvento::cli
