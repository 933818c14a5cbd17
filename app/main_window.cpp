#include "app/main_window.h"

#include "ui/message_box.h"
#include "app/print_surface.h"
#include "app/statistics_window.h"
#include "core/file_write.h"
#include "core/program_folder.h"
#include "core/short_quote.h"
#include "core/waits.h"
#include "platform/escape_key.h"
#include "platform/serial_control.h"
#include "platform/shell_open.h"
#include "port/port_file.h"
#include "ui_main.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStringDecoder>
#include <cstdio>
#include <cstdlib>
#include <utility>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

static void initMainWindowResources() { Q_INIT_RESOURCE(main_window); }

namespace kalvento {

namespace {
// The status texts and the contact block (the .ui format holds whole points
// only); a prompt too wide for two lines at this size may shrink to the smallest.
constexpr qreal kPromptPoints = 7.2;
constexpr qreal kSmallestPromptPoints = 6.0;


const QString kCaptionPrefix = QStringLiteral(" KALVENTO / Gerät angeschlossen an ");
const QString kPortFileFilter = QStringLiteral("Port File (*.txt)|*.txt|");
const QString kHelpPage = QStringLiteral("HTML_Help/Kalvento_Help_D.html");
const QString kMinimizedIcon = QStringLiteral("HTML_Help/kesa3.ico");

// Copied data outlive the program. On X11 they stay with the program that copied
// them, and the desktop's clipboard manager takes them over only when that
// program asks it to, which Qt does while it shuts its application object down
// (waiting for the manager, at most a few seconds; at once when there is none).
// The process ends right after: nothing returns into the application object.
void handOverClipboard()
{
    if (!qGuiApp || !QGuiApplication::clipboard()->ownsClipboard())
        return;
    QCoreApplication *application = QCoreApplication::instance();
    application->~QCoreApplication();
}

MainWindow::ProcessEnd &processEnd()
{
    static MainWindow::ProcessEnd end = [] {
        handOverClipboard();
        std::fflush(nullptr);
        std::_Exit(0);
    };
    return end;
}

QString contactBlock()
{
    QFile file(QStringLiteral(":/text/contact.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QStringDecoder(QStringDecoder::Utf8)(file.readAll());
}

// An item runs only while it and every menu above it are enabled.
bool menuItemReachable(const QAction *item)
{
    if (!item->isEnabled())
        return false;
    for (QObject *object : item->associatedObjects())
        if (const auto *menu = qobject_cast<const QMenu *>(object))
            return menu->isEnabled() && menuItemReachable(menu->menuAction());
    return true;
}

} // namespace

MainWindow::MainWindow(const QString &programFolder, std::unique_ptr<CommControl> comm, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::main>()), m_programFolder(programFolder),
      m_comm(std::move(comm))
{
    initMainWindowResources();
    ui->setupUi(this);

    // The .ui format holds whole points only.
    for (QWidget *w : {static_cast<QWidget *>(ui->WarnText1), static_cast<QWidget *>(ui->WarnText2),
                       static_cast<QWidget *>(ui->Text1)}) {
        QFont f = w->font();
        f.setPointSizeF(kPromptPoints);
        w->setFont(f);
    }
    QFont buttonFont = ui->Clipboard1->font();
    buttonFont.setPointSizeF(7.8);
    ui->Clipboard1->setFont(buttonFont);

    // The contact block is text to read, not to edit or move: it takes no focus (no
    // key scrolls it), the wheel does nothing, and it always shows its first line.
    ui->Text1->setPlainText(contactBlock());
    ui->Text1->document()->setDocumentMargin(1); // eight lines fit, as in a plain text box
    ui->Text1->setFocusPolicy(Qt::NoFocus);
    ui->Text1->viewport()->installEventFilter(this);
    connect(ui->Text1->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { if (value != 0) ui->Text1->verticalScrollBar()->setValue(0); });
    ui->stat1->setModel(&m_list);
    // A list filled anew (an open, a transfer) shows its first entry at the top.
    connect(&m_list, &QAbstractItemModel::modelReset, this, [this] { showListFromStart(); });
    // "Daten Transfer" ends with a separator line; Qt would hide a trailing one.
    ui->mnuEinlese->setSeparatorsCollapsible(false);
    m_progressRedraw.setSingleShot(true);
    m_progressRedraw.setInterval(100);
    connect(&m_progressRedraw, &QTimer::timeout, this, [this] { drawProgress(); });
    resize(minimumSizeHint());

    if (!m_comm)
        m_comm = std::make_unique<SerialPortControl>(m_programFolder);
    m_comm->setSettings(QStringLiteral("9600,n,8,1"));

    m_portDialog = std::make_unique<PortDialogController>(*this, this);

    connectMenuItem(ui->mnuOpen, [this] { openList(*this); });
    connectMenuItem(ui->mnuSpeichern, [this] { saveList(*this); });
    connectMenuItem(ui->mnuDrucken, [this] { printList(*this); });
    connectMenuItem(ui->mnuEnd, [this] {
        closeMainPort();
        close();
    });
    connectMenuItem(ui->mnuInterface1, [this] { m_portDialog->show(); });
    const std::pair<QAction *, Instrument> transfers[] = {
        {ui->mnuOS, Instrument::OrbaScan},       {ui->mnuMaster, Instrument::TemboMaster},
        {ui->mnuLuxaScan, Instrument::LuxaCable}, {ui->mnuLuxaScan_Radio, Instrument::LuxaRadio},
        {ui->mnuTemboFN, Instrument::TemboFN},   {ui->mnuTemboST, Instrument::TemboST},
        {ui->mnuKVR_ST2, Instrument::KvrST2},    {ui->mnuFX120, Instrument::Fx120},
        {ui->mnuFXU, Instrument::FxuST},         {ui->mnuFX2400, Instrument::Fx2400},
    };
    for (const auto &[item, instrument] : transfers)
        connectMenuItem(item, [this, instrument = instrument] { runInstrument(instrument); });
    connectMenuItem(ui->mnuStatistik, [this] { showStatistics(); });
    connectMenuItem(ui->mnuPruefbericht, [this] { statistics().makeReport(); });
    connectMenuItem(ui->mnuExport, [this] { statistics().exportReadings(); });
    connectMenuItem(ui->mnuHelp1, [this] { OpenHelpPage(); });
    connectMenuItem(ui->mnuInfo, [this] { showVersion(); });

    connect(ui->Clipboard1, &QPushButton::clicked, this, [this] { runGuarded([this] { copyList(*this); }); });
    ui->Picture3->installEventFilter(this);

    EscapeKey::install();

    // Logging off or shutting the system down takes the way of the close box.
#if QT_CONFIG(sessionmanager)
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { shutDown(); });
#endif
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] { shutDown(); });
}

MainWindow::~MainWindow()
{
    // The port dialog talks to the window while it goes; let it go first.
    m_portDialog.reset();
}

PrintSurface &MainWindow::surface() const { return *ui->surface; }

StatisticsWindow &MainWindow::statistics()
{
    if (!m_statistics) {
        m_statistics = new StatisticsWindow(m_list, m_programFolder, this);
        m_statistics->setCommandsEnabled(ui->mnuAuswertung->menuAction()->isEnabled());
    }
    return *m_statistics;
}

void MainWindow::showStatistics() { statistics().showBeside(this); }

void MainWindow::setProcessEnd(ProcessEnd end) { processEnd() = std::move(end); }

// ---- start-up -------------------------------------------------------------

void MainWindow::startUp()
{
    m_shared.CmdKes10 = Uchtest::deviceCommand("$kes10");
    m_shared.CmdKesa1 = Uchtest::deviceCommand("$kesa1");
    show();
    SetMinimizedIcon();
    Lese_ComPort();
}

void MainWindow::SetMinimizedIcon()
{
    if (!(windowState() & Qt::WindowMinimized))
        return;
    const QPixmap icon(QDir(m_programFolder).filePath(kMinimizedIcon));
    if (icon.isNull())
        return; // missing or unreadable: the stored icon stays
    setWindowIcon(QIcon(icon));
}

// ---- the port file ----------------------------------------------------------

void MainWindow::GetPortFile()
{
    QDir::setCurrent(m_programFolder);
    m_portFilePath = kalvento::portFileToRead(m_programFolder);
}

void MainWindow::showCaption() { setWindowTitle(kCaptionPrefix + QStringLiteral("COM") + m_shared.ComPortNr); }

void MainWindow::Lese_ComPort()
{
    GetPortFile();
    QByteArray bytes;
    if (!readWholeFile(m_portFilePath, bytes)) {
        if (const auto number = portNumberFromFile(bytes)) {
            m_shared.ComPortNr = *number;
            showCaption();
            return;
        }
    }

    // No readable first line: the user names a port file; it is read, not copied,
    // and the caption waits for the next save. Its name is no measurement file's:
    // the dialog offers the name it offered before.
    m_fileDialog.Filter = kPortFileFilter;
    const QString measurementName = m_fileDialog.FileName;
    const auto chosen = m_fileDialog.ShowOpen(this);
    m_fileDialog.FileName = measurementName;
    if (!chosen)
        return;
    m_portFilePath = *chosen;
    if (readWholeFile(m_portFilePath, bytes))
        return;
    if (const auto number = portNumberFromFile(bytes))
        m_shared.ComPortNr = *number;
}

void MainWindow::Speichere_ComPort()
{
    GetPortFile();
    // An installed program keeps the user's choice in the user's own data folder.
    m_portFilePath = kalvento::portFileToWrite(m_programFolder);
    QDir().mkpath(QFileInfo(m_portFilePath).path()); // a failure shows in the write below
    if (const auto failure = writeWholeFile(m_portFilePath, portFileBytes(m_shared.ComPortNr))) {
        showMessage(this, QStringLiteral("KALVENTO"),
                    QStringLiteral("Die Schnittstelle COM%1 wurde nicht gespeichert.\n\nDatei: %2\nGrund: %3\n%4")
                        .arg(shortQuote(m_shared.ComPortNr.trimmed()), QDir::toNativeSeparators(m_portFilePath),
                             failure->reason, existingFileNote(*failure)));
        return;
    }
    showCaption();
}

// ---- menu lock, delay, byte output -----------------------------------------

void MainWindow::MenueGesperrt()
{
    for (QMenu *menu : {ui->mnuDatei, ui->mnuCom, ui->mnuEinlese, ui->mnuAuswertung, ui->mnuHelp})
        menu->menuAction()->setEnabled(false);
    // the Statistik window keeps showing the figures; its report waits for the end
    if (m_statistics)
        m_statistics->setCommandsEnabled(false);
}

void MainWindow::MenueFrei()
{
    for (QMenu *menu : {ui->mnuDatei, ui->mnuCom, ui->mnuEinlese, ui->mnuAuswertung, ui->mnuHelp})
        menu->menuAction()->setEnabled(true);
    if (m_statistics)
        m_statistics->setCommandsEnabled(true);
}

void MainWindow::delay(double ms) { kalvento::delay(ms); }

void MainWindow::auxputbyte(quint8 b) { m_comm->output(QByteArray(1, char(b))); }

// ---- commands -----------------------------------------------------------------

void MainWindow::connectMenuItem(QAction *item, std::function<void()> command)
{
    m_menuItems << item;
    // Whether a shortcut reaches an item under a disabled menu depends on the Qt
    // version; the filter makes sure it never does.
    item->installEventFilter(this);
    connect(item, &QAction::triggered, this,
            [this, item, command = std::move(command)] { runMenuCommand(item, command); });
}

void MainWindow::runMenuCommand(QAction *item, const std::function<void()> &command)
{
    if (m_ending || !menuItemReachable(item))
        return;
    runGuarded(command);
}

void MainWindow::runGuarded(const std::function<void()> &command)
{
    // Nothing may leave a slot: a command that fails says so and leaves the window usable.
    try {
        command();
    } catch (const ProgramEnding &) {
        // the window was closed during the command: the rest of it must not run
    } catch (const SerialError &error) {
        showError(error.message());
        closeMainPort();
        MenueFrei();
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
        closeMainPort();
        MenueFrei();
    }
}

void MainWindow::runInstrument(Instrument instrument)
{
    // A press made before the command began does not end its reception.
    EscapeKey::clear();
    TransferContext context{*m_comm, *this, m_shared, m_programFolder};
    runTransfer(instrument, context);
}

void MainWindow::OpenHelpPage()
{
    // The path goes to the browser as it stands; a missing page opens nothing.
    const QString page = QDir(m_programFolder).filePath(kHelpPage);
    openDocument(page, [window = QPointer<MainWindow>(this), page] {
        if (!window || window->m_ending)
            return;
        showMessage(window, QStringLiteral("KALVENTO Hilfe"),
                    QStringLiteral("Die Hilfe konnte nicht geöffnet werden: Der Desktop kennt keinen Webbrowser "
                                   "für diese Seite.\n\nBitte öffnen Sie die Hilfeseite mit einem Webbrowser "
                                   "(zum Beispiel Firefox oder Chromium):\n%1")
                        .arg(QDir::toNativeSeparators(page)),
                    QMessageBox::Information);
    });
}

void MainWindow::showVersion()
{
    showMessage(this, QStringLiteral("Programm-Version"), QStringLiteral("KALVENTO Programm-Version 16.2.0"),
                QMessageBox::Information);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        if (auto *item = qobject_cast<QAction *>(watched); item && m_menuItems.contains(item))
            return m_ending || !menuItemReachable(item);
    }
    if (watched == ui->Text1->viewport() && event->type() == QEvent::Wheel)
        return true;
    if (watched == ui->Picture3 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && ui->Picture3->rect().contains(mouse->position().toPoint()))
            OpenHelpPage();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- ending -------------------------------------------------------------------

QStringList MainWindow::portFiles() const
{
    return {m_portFilePath, kalvento::portFilePath(m_programFolder)};
}

void MainWindow::closeMainPort()
{
    try {
        if (m_comm->portOpen())
            m_comm->setPortOpen(false);
    } catch (const SerialError &) {
        // a port that cannot even be closed is gone already
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept(); // closing is never refused, also not during a transfer
    shutDown();
}

void MainWindow::shutDown()
{
    if (m_ending)
        return;
    m_ending = true;
    closeMainPort();
    close(); // unloads the window; already closing, it asks nothing twice
    // Every file is written whole and closed by its writer: none is held open here.
    kalvento::delay(200);
    processEnd()();
}

void MainWindow::throwIfEnding() const
{
    if (m_ending)
        throw ProgramEnding{};
}

// ---- TransferView -------------------------------------------------------------

void MainWindow::setListVisible(bool visible)
{
    m_list.showAppended();
    ui->stat1->setVisible(visible);
}
void MainWindow::clearList() { m_list.clear(); }
// The rows follow when events are serviced next: the list is told of many lines at once.
void MainWindow::appendLine(QByteArrayView line) { m_list.appendQuietly(line); }
QList<QByteArray> MainWindow::listLines() const { return m_list.lines(); }
void MainWindow::clearListSelection() { ui->stat1->selectionModel()->clear(); }

void MainWindow::showListFromStart()
{
    clearListSelection();
    ui->stat1->scrollToTop();
}

void MainWindow::setClipboardButtonVisible(bool visible) { ui->Clipboard1->setVisible(visible); }
void MainWindow::setFxuHintVisible(bool visible) { ui->FxuText1->setVisible(visible); }
void MainWindow::setEscapeHintVisible(bool visible) { ui->WarnText1->setVisible(visible); }
void MainWindow::setPrompt(const QString &text)
{
    // A label: a long prompt wraps onto a second line, and it never shows a
    // selection (a text box selected its whole text when it took the focus).
    // Where the desktop's font is too wide even for two lines, a smaller size
    // keeps the prompt whole; its tooltip holds it too.
    QLabel *box = ui->WarnText2;
    box->setText(text);
    box->setToolTip(text);
    QFont font = box->font();
    for (qreal points = kPromptPoints; points >= kSmallestPromptPoints; points -= 0.2) {
        font.setPointSizeF(points);
        box->setFont(font);
        if (box->heightForWidth(box->width()) <= box->height())
            break;
    }
}

void MainWindow::setPromptVisible(bool visible) { ui->WarnText2->setVisible(visible); }
void MainWindow::setProgressVisible(bool visible)
{
    drawProgress();
    ui->Datenscroll1->setVisible(visible);
}

void MainWindow::setProgressMaximum(int maximum)
{
    ui->Datenscroll1->setMaximum(maximum);
    drawProgress();
}

int MainWindow::progressMaximum() const { return ui->Datenscroll1->maximum(); }

void MainWindow::setProgressValue(int value)
{
    m_progressValue = value;
    // The bar redraws itself at once on every visible step, which would cost a fast
    // stream more than its lines; it shows the count at most ten times a second.
    if (!ui->Datenscroll1->isVisible())
        drawProgress();
    else if (!m_progressRedraw.isActive())
        m_progressRedraw.start();
}

void MainWindow::drawProgress()
{
    m_progressRedraw.stop();
    // The bar ignores a value outside its range; the count itself is kept whole.
    ui->Datenscroll1->setValue(qBound(0, m_progressValue, ui->Datenscroll1->maximum()));
}

int MainWindow::progressValue() const { return m_progressValue; }

void MainWindow::printOnWindow(const QString &line) { ui->surface->printLine(line); }

void MainWindow::showNewRows()
{
    // A hidden list (during a transfer) gets its rows when it is shown.
    if (ui->stat1->isVisible())
        m_list.showAppended();
}

void MainWindow::serviceEvents()
{
    if (serviceEventsOnce())
        showNewRows();
    throwIfEnding();
}

bool MainWindow::escapePressed()
{
    // A press made during a delay still waits in the queue: deliver it first.
    const bool serviced = serviceEventsOnce();
    if (serviced)
        showNewRows();
    throwIfEnding();
    return EscapeKey::poll();
}

void MainWindow::waitForActivity(int maxMs)
{
    // Escape ends the wait as an event: a key press in the program's windows, or
    // on X11 the display's report of a press in any window.
    showNewRows();
    waitForEvents(maxMs);
    throwIfEnding();
}

void MainWindow::showError(const QString &message)
{
    showMessage(this, QStringLiteral("KALVENTO"), message, QMessageBox::Critical);
}

std::optional<QString> MainWindow::chooseBlockFilePath(const QString &filter, const QString &initialFolder)
{
    m_fileDialog.Filter = filter;
    m_fileDialog.InitDir = initialFolder;
    m_fileDialog.forgetFileNameOf(portFiles()); // block files are measurement files too
    return m_fileDialog.ShowSave(this);
}

} // namespace kalvento
