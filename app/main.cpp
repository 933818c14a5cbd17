#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMessageBox::information(nullptr, QStringLiteral("KALVENTO Programm"),
                             QStringLiteral("Das Hauptfenster ist noch nicht gebaut."));
    return 0;
}
