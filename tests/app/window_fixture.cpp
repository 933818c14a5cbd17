#include "window_fixture.h"

#include "platform/escape_key.h"
#include "platform/shell_open.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <chrono>

namespace kalvento::test {

ProgramFolder::ProgramFolder(const QString &name)
{
    if (!m_dir.isValid())
        return;
    const QString folder = m_dir.filePath(name);
    const QString source = qEnvironmentVariable("KALVENTO_SOURCE_DIR") + QStringLiteral("/resources/HTML_Help/");
    if (!QDir().mkpath(folder + QStringLiteral("/HTML_Help")) || !QDir().mkpath(folder + QStringLiteral("/mes")))
        return;
    for (const char *file : {"Kalvento_Help_D.html", "kesa3.ico"})
        if (!QFile::copy(source + QLatin1String(file), folder + QStringLiteral("/HTML_Help/") + QLatin1String(file)))
            return;
    m_path = folder;
}

QString ProgramFolder::filePath(const QString &relative) const { return m_path + QLatin1Char('/') + relative; }

bool ProgramFolder::write(const QString &relative, const QByteArray &bytes) const
{
    QFile file(filePath(relative));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ProgramFolder::read(const QString &relative) const
{
    QFile file(filePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ProgramFolder::exists(const QString &relative) const { return QFileInfo::exists(filePath(relative)); }

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LoggingComm::setCommPort(int port)
{
    m_port = port;
    m_log << QStringLiteral("CommPort %1").arg(port);
}

void LoggingComm::setPortOpen(bool open)
{
    m_open = open;
    if (!open)
        closedAtNs = nowNs();
    m_log << (open ? QStringLiteral("PortOpen true") : QStringLiteral("PortOpen false"));
}

void LoggingComm::setSettings(const QString &settings)
{
    m_settings = settings;
    m_log << QStringLiteral("Settings ") + settings;
}

void LoggingComm::setRTSEnable(bool on) { m_log << QStringLiteral("RTSEnable %1").arg(on); }
void LoggingComm::setDTREnable(bool on) { m_log << QStringLiteral("DTREnable %1").arg(on); }

void LoggingComm::setHandshaking(int mode)
{
    m_handshaking = mode;
    m_log << QStringLiteral("Handshaking %1").arg(mode);
}

void LoggingComm::setInputMode(int mode) { m_log << QStringLiteral("InputMode %1").arg(mode); }

void LoggingComm::output(const QByteArray &data)
{
    if (!m_open)
        throw SerialError(QStringLiteral("COM%1: Die Schnittstelle ist nicht geöffnet.").arg(m_port));
    m_log << QStringLiteral("Output ") + QString::fromLatin1(data.toHex(' '));
}

void LoggingComm::setInBufferCount(int count) { m_log << QStringLiteral("InBufferCount %1").arg(count); }
void LoggingComm::setOutBufferCount(int count) { m_log << QStringLiteral("OutBufferCount %1").arg(count); }

Recorders::Recorders()
{
    setMessageSink([this](const ShownMessage &message) { messages << message; });
    CommonFileDialog::setAnswerer([this](CommonFileDialog::Mode mode, const CommonFileDialog &dialog) {
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<MainWindow *>(w))
                window = w;
        dialogs << DialogRequest{mode, dialog.DialogTitle, dialog.Filter, dialog.InitDir,
                                 window && window->isVisible(), dialog.FileName};
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    });
    setOpenDocumentHook([this](const QString &path) {
        opened << path;
        return desktopOpens;
    });
    MainWindow::setProcessEnd([this] {
        ++processEnds;
        processEndNs = nowNs();
        if (log)
            *log << QStringLiteral("process end");
    });
}

Recorders::~Recorders()
{
    setMessageSink({});
    CommonFileDialog::setAnswerer({});
    setOpenDocumentHook({});
    // never the real end: a window closed after this test must not end the test run
    MainWindow::setProcessEnd([] {});
}

std::unique_ptr<MainWindow> makeWindow(const QString &programFolder, QStringList &commLog)
{
    return std::make_unique<MainWindow>(programFolder, std::make_unique<LoggingComm>(commLog));
}

WindowUnderTest::WindowUnderTest(const QString &folderName) : folder(folderName) { recorders.log = &log; }

bool WindowUnderTest::start(const QByteArray &portFile)
{
    if (!folder.isValid() || (!portFile.isNull() && !folder.write(QStringLiteral("Port.txt"), portFile)))
        return false;
    window = makeWindow(folder.path(), log);
    window->startUp();
    return true;
}

bool WindowUnderTest::startActive()
{
    if (!start() || !showActive(*window))
        return false;
    log.clear();
    EscapeKey::clear();
    return true;
}

QAction *item(MainWindow &window, const char *name) { return window.findChild<QAction *>(QLatin1String(name)); }
QMenu *menu(MainWindow &window, const char *name) { return window.findChild<QMenu *>(QLatin1String(name)); }

bool showActive(MainWindow &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace kalvento::test
