#include "app/main_window.h"
#include "app/termination_signals.h"
#include "core/program_folder.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KALVENTO"));
    QApplication::setApplicationVersion(QStringLiteral("16.2.0"));

    kalvento::MainWindow window(kalvento::programFolder());
    kalvento::closeOnTerminationSignals(window);
    window.startUp();
    return app.exec();
}
