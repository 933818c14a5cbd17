#include "app/main_window.h"
#include "app/termination_signals.h"
#include "core/german_language.h"
#include "core/program_folder.h"

#include <QApplication>

int main(int argc, char **argv)
{
    kalvento::surviveFileSizeLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KALVENTO"));
    QApplication::setApplicationVersion(QStringLiteral("16.2.0"));

    // The program speaks German; so do Qt's own dialogs and key names ("Abbrechen",
    // "Strg+O"), the file dialog's sizes and dates, and the serial port's reasons.
    kalvento::speakGerman();

    kalvento::MainWindow window(kalvento::programFolder());
    kalvento::closeOnTerminationSignals(window);
    window.startUp();
    return app.exec();
}
