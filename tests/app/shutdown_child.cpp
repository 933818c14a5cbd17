// The main window in a process of its own, for the tests of the real end of the
// process. Arguments: the program folder and the way out.
//   menu | close | quit   the window opens its port (COM from Port.txt), says
//                         "open", and takes that way out when a line comes on stdin
//   signal                the same, and the way out is a SIGTERM
//   copy                  as close, with the lines "A" and "B" copied to the
//                         clipboard first (the button "Daten in Clipboard kopieren")
//   transfer              the TEMBO-SCAN ST transfer runs; a line on stdin, which
//                         arrives while it receives, closes the window
// Whatever the way, the process must end inside the window's own ending: the
// lines "returned" and "left" below are never meant to be printed.
#include "app/main_window.h"
#include "app/termination_signals.h"
#include "core/number_text.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString way = QString::fromLatin1(argv[2]);

    kalvento::MainWindow window(folder);
    kalvento::closeOnTerminationSignals(window);
    window.startUp();

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &window, [&] {
        char line[64];
        if (::read(STDIN_FILENO, line, sizeof line) <= 0)
            return;
        if (way == QLatin1String("menu"))
            window.findChild<QAction *>(QStringLiteral("mnuEnd"))->trigger();
        else if (way == QLatin1String("quit"))
            QCoreApplication::quit();
        else
            window.close();
        std::puts("returned");
        std::fflush(stdout);
    });

    if (way == QLatin1String("transfer")) {
        QTimer::singleShot(0, &window, [&] {
            window.findChild<QAction *>(QStringLiteral("mnuTemboST"))->trigger();
            std::puts("returned");
            std::fflush(stdout);
        });
    } else {
        try {
            window.MSComm1().setCommPort(kalvento::portNumberFromText(window.shared().ComPortNr).value_or(0));
            window.MSComm1().setPortOpen(true);
        } catch (const kalvento::SerialError &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
            return 2;
        }
        if (way == QLatin1String("copy")) {
            window.appendLine("A");
            window.appendLine("B");
            window.setClipboardButtonVisible(true);
            window.findChild<QPushButton *>(QStringLiteral("Clipboard1"))->click();
        }
        std::puts("open");
        std::fflush(stdout);
    }

    const int code = app.exec();
    std::puts("left");
    std::fflush(stdout);
    return code == 0 ? 3 : code;
}
