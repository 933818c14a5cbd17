// ComboPort1 against real parts: offscreen widgets, a temporary program folder,
// ports/COMn links to pseudo-terminals, the real clipboard and the real serial control.

#include "port/port_dialog.h"

#include "ui/message_box.h"
#include "core/file_write.h"
#include "core/uchtest.h"
#include "platform/port_resolution.h"
#include "platform/serial_port.h"
#include "port/port_file.h"
#include "tests/support/pty_pair.h"
#include "recording_doubles.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

using namespace kalvento;
using kalvento::test::PtyPair;

namespace {

const QString germanCaptions[3] = {QStringLiteral("USB+Serieller Schnittstellenanschluss"),
                                   QStringLiteral("COM Schnittstellen:"),
                                   QStringLiteral("Geräte-Schnittstelle eingeben:")};
const QString englishCaptions[3] = {QStringLiteral("USB+Serial Port Connection"), QStringLiteral("Com Ports:"),
                                    QStringLiteral("Enter COM-Port of instrument:")};

const QString oldCaption = QStringLiteral(" KALVENTO / Gerät angeschlossen an COM7");
const QByteArray oldFile = " 7\r\n";

// The main window as the dialog sees it: it writes "Port.txt" and keeps a caption.
class FakeHost : public PortDialogHost {
public:
    explicit FakeHost(QString folder) : m_folder(std::move(folder)) {}

    void closeMainPort() override
    {
        ++closeMainPortCalls;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ComboPort1") && w->isVisible())
                dialogVisibleWhenPortClosed = true;
    }
    void Speichere_ComPort() override
    {
        ++saves;
        QVERIFY(!writeWholeFile(portFilePath(m_folder), portFileBytes(vars.ComPortNr)));
        caption = QStringLiteral(" KALVENTO / Gerät angeschlossen an COM") + vars.ComPortNr;
    }
    Uchtest &shared() override { return vars; }
    QString hostProgramFolder() const override { return m_folder; }

    Uchtest vars;
    QString caption = oldCaption;
    int closeMainPortCalls = 0;
    int saves = 0;
    bool dialogVisibleWhenPortClosed = false;

private:
    QString m_folder;
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return f.readAll();
}

// A clipboard text, or "<none>" for an empty clipboard.
void setClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (text == QLatin1String("<none>"))
        clipboard->clear();
    else
        clipboard->setText(text);
}

bool clipboardEmpty()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return !data || data->formats().isEmpty();
}

} // namespace

class TestPortDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::map<int, std::unique_ptr<PtyPair>> m_ptys; // port number -> the instrument's side
    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<PortDialogController> m_controller;
    QList<ShownMessage> m_messages;
    std::function<void(QDialog &)> m_onDeviceList; // what the user does in the device list

    QString folder() const { return m_dir->path(); }
    QString portFile() const { return portFilePath(folder()); }

    QComboBox *portText() const { return m_controller->dialog()->findChild<QComboBox *>("PortText"); }

    void clickOk(const QString &entry)
    {
        QComboBox *combo = portText();
        const int index = entry.isEmpty() ? -1 : combo->findText(entry);
        if (index >= 0)
            combo->setCurrentIndex(index); // picked from the list
        else
            combo->setEditText(entry); // typed
        QTest::mouseClick(m_controller->dialog()->findChild<QPushButton *>("OK1"), Qt::LeftButton);
    }

    QStringList messageFirstLines() const
    {
        QStringList lines;
        for (const ShownMessage &m : m_messages)
            lines << m.text.section(QLatin1Char('\n'), 0, 0);
        return lines;
    }

    bool portOpensNow(int port)
    {
        SerialPortControl probe(folder());
        try {
            probe.setCommPort(port);
            probe.setPortOpen(true);
            probe.setPortOpen(false);
            return true;
        } catch (const SerialError &) {
            return false;
        }
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(folder()).mkpath(QStringLiteral("ports")));
        for (int port : {3, 5, 12}) {
            auto pty = std::make_unique<PtyPair>();
            QVERIFY2(pty->isValid(), qPrintable(pty->errorString()));
            QVERIFY(QFile::link(pty->slavePath(), folder() + QStringLiteral("/ports/COM%1").arg(port)));
            m_ptys[port] = std::move(pty);
        }
        QVERIFY(!writeWholeFile(portFile(), " 7\r\n"));
        m_host = std::make_unique<FakeHost>(folder());
        m_host->vars.ComPortNr = QStringLiteral("7");
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(20, 20, 200, 200); // leaves room beside it on the offscreen 800 x 600 screen
        m_main->show();
        m_controller = std::make_unique<PortDialogController>(*m_host, m_main.get());
        m_messages.clear();
        setMessageSink([this](const ShownMessage &m) { m_messages << m; });
        // The device list joins the messages as its heading, an empty line and its rows.
        setDeviceListDriver([this](QDialog &list) {
            QStringList text{list.findChild<QLabel *>("DeviceListHeading")->text(), QString()};
            auto *devices = list.findChild<QListWidget *>("Devices");
            for (int i = 0; i < devices->count(); ++i)
                text << devices->item(i)->text();
            m_messages << ShownMessage{list.windowTitle(), text.join(u'\n'), QMessageBox::Information};
            if (m_onDeviceList)
                m_onDeviceList(list);
        });
        m_onDeviceList = nullptr;
        setClipboard(QStringLiteral("<none>"));
    }

    void cleanup()
    {
        setMessageSink({});
        setDeviceListDriver({});
        m_controller.reset();
        m_main.reset();
        m_host.reset();
        m_ptys.clear();
        QDir::setCurrent(QDir::tempPath()); // the program folder is about to go
        m_dir.reset();
    }

    void languageFromClipboard_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("langIndex");
        QTest::addColumn<bool>("usedUp"); // emptied: the text was the number alone
        QTest::newRow("1") << "1" << 1 << true;
        QTest::newRow("7") << "7" << 1 << true;
        QTest::newRow("0") << "0" << 0 << true;
        QTest::newRow("abc") << "abc" << 0 << false;
        QTest::newRow("0.5 rounds to even 0") << "0.5" << 0 << true;
        QTest::newRow("1.5 rounds to even 2") << "1.5" << 1 << true;
        QTest::newRow("0.51") << "0.51" << 1 << true;
        QTest::newRow("blanks skipped") << "   1" << 1 << true;
        QTest::newRow("blanks and line end around") << "\t1 \r\n" << 1 << true;
        QTest::newRow("number then text") << "1 English" << 1 << false;
        QTest::newRow("copied readings") << "12.5 um\r\n13.0 um\r\n" << 1 << false;
        QTest::newRow("two numbers") << "1 2" << 1 << false;
        QTest::newRow("empty text") << "" << 0 << false;
        QTest::newRow("no text") << "<none>" << 0 << false;
        QTest::newRow("negative") << "-1" << 0 << true;
        QTest::newRow("-0.5 rounds to 0") << "-0.5" << 0 << true;
        QTest::newRow("16-bit top") << "32767" << 1 << true;
        QTest::newRow("beyond 16 bits") << "32768" << 0 << true;
        QTest::newRow("exponent beyond") << "1e9" << 0 << true;
        QTest::newRow("exponent within") << "1e2" << 1 << true;
    }
    void languageFromClipboard()
    {
        QFETCH(QString, clipboard);
        QFETCH(int, langIndex);
        QFETCH(bool, usedUp);
        setClipboard(clipboard);

        m_controller->show();

        QCOMPARE(m_controller->interface1().LangIndex, langIndex);
        const QString *captions = langIndex == 1 ? englishCaptions : germanCaptions;
        QDialog *dialog = m_controller->dialog();
        QCOMPARE(dialog->windowTitle(), captions[0]);
        QCOMPARE(dialog->findChild<QGroupBox *>("Frame1")->title(), captions[1]);
        QCOMPARE(dialog->findChild<QLabel *>("SelectCom1")->text(), captions[2]);
        if (usedUp)
            QVERIFY(clipboardEmpty());
        else if (clipboard != QLatin1String("<none>"))
            QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        QVERIFY(m_messages.isEmpty());
    }

    // What another program copied stays whole, also what is no text at all.
    void otherClipboardContentStays()
    {
        auto *data = new QMimeData;
        data->setText(QStringLiteral("Dicke 12,5 \u00b5m"));
        data->setHtml(QStringLiteral("<b>Dicke</b> 12,5 \u00b5m"));
        data->setData(QStringLiteral("application/x-kalvento-test"), QByteArray("\x00\x01\xff", 3));
        QGuiApplication::clipboard()->setMimeData(data);

        m_controller->show();

        QCOMPARE(m_controller->interface1().LangIndex, qint16(0));
        const QMimeData *kept = QGuiApplication::clipboard()->mimeData();
        QVERIFY(kept);
        QCOMPARE(kept->text(), QStringLiteral("Dicke 12,5 \u00b5m"));
        QCOMPARE(kept->html(), QStringLiteral("<b>Dicke</b> 12,5 \u00b5m"));
        QCOMPARE(kept->data(QStringLiteral("application/x-kalvento-test")), QByteArray("\x00\x01\xff", 3));

        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
        m_controller->dialog()->close();
        m_controller->show();
        QCOMPARE(QGuiApplication::clipboard()->image().pixelColor(0, 0), QColor(Qt::red));
    }

    void loadingReadsPortFile_data()
    {
        QTest::addColumn<QByteArray>("file"); // "<missing>": no "Port.txt"
        QTest::addColumn<QString>("comPortNr");
        QTest::newRow("last non-empty line, unchanged") << QByteArray(" 3\r\n 5\r\n\r\n") << " 5";
        QTest::newRow("text kept as it is") << QByteArray("COM7") << "COM7";
        QTest::newRow("blank line counts") << QByteArray(" 3\r\n  \r\n") << "  ";
        QTest::newRow("only empty lines") << QByteArray("\r\n\r\n") << "<unchanged>";
        QTest::newRow("empty file") << QByteArray() << "<unchanged>";
        QTest::newRow("missing file") << QByteArray("<missing>") << "<unchanged>";
    }
    void loadingReadsPortFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, comPortNr);
        QFile::remove(portFile());
        if (file != "<missing>")
            QVERIFY(!writeWholeFile(portFile(), file));
        QDir::setCurrent(QDir::tempPath());

        m_controller->show();

        const bool unchanged = comPortNr == QLatin1String("<unchanged>");
        QCOMPARE(m_host->vars.ComPortNr, unchanged ? QStringLiteral("7") : comPortNr);
        QCOMPARE(portText()->currentText(), unchanged ? QString() : comPortNr);
        QCOMPARE(fileBytes(portFile()), file); // read, never written
        QCOMPARE(QDir::current().canonicalPath(), QDir(folder()).canonicalPath());
        QVERIFY(m_messages.isEmpty());
    }

    void loadingShowsTheDialogBesideTheMainWindow()
    {
        m_controller->show();
        QDialog *dialog = m_controller->dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        QVERIFY(!dialog->frameGeometry().intersects(m_main->frameGeometry()));
        QCOMPARE(m_host->closeMainPortCalls, 1);
        QVERIFY(!m_host->dialogVisibleWhenPortClosed);

        QComboBox *combo = portText();
        QVERIFY(combo->isEditable());
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, QStringList({" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", " 10", " 11", " 12",
                                     " 13", " 14", " 15", " 16"}));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // twips / 12
        QTest::newRow("Picture1") << "Picture1" << QRect(0, 0, 751, 125);
        QTest::newRow("Picture2") << "Picture2" << QRect(439, 10, 82, 89);
        QTest::newRow("Frame1") << "Frame1" << QRect(10, 130, 511, 71);
        QTest::newRow("SelectCom1") << "SelectCom1" << QRect(11, 25, 244, 22);
        QTest::newRow("PortText") << "PortText" << QRect(215, 20, 69, 23);
        QTest::newRow("Frage") << "Frage" << QRect(293, 20, 50, 30);
        QTest::newRow("OK1") << "OK1" << QRect(420, 20, 51, 41);
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        m_controller->show();
        QDialog *dialog = m_controller->dialog();
        QCOMPARE(dialog->size(), QSize(539, 272));
        QWidget *control = dialog->findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        if (auto *label = qobject_cast<QLabel *>(control); label && name.startsWith("Picture")) {
            QVERIFY2(!label->pixmap().isNull(), "the picture is compiled in");
            // The logo is whole, the plug's photograph whole in its height (its box
            // runs on beyond the dialog's edge): neither is scaled.
            QVERIFY(!label->hasScaledContents());
            QVERIFY(label->height() >= label->pixmap().height());
            if (name == "Picture2")
                QVERIFY(label->width() >= label->pixmap().width());
        }
        if (auto *button = qobject_cast<QPushButton *>(control))
            QCOMPARE(button->text(), name == "OK1" ? QStringLiteral("O.K.") : QStringLiteral("?"));
    }

    void okButton_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("comPortNr"); // a refused entry leaves the "7" set before
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("messages"); // first line of each message shown

        const QString above = QStringLiteral("COM Nummer muss <= 16 sein, bitte in Gerätemanager ändern !");
        const QString devices = QStringLiteral("Serielle Schnittstellen an diesem Rechner:");
        const QString wrong = QStringLiteral("Falsche Schnittstelle gewählt !");
        const QString shown = QStringLiteral(" KALVENTO / Gerät angeschlossen an ");
        const QByteArray old = oldFile;

        QTest::newRow("' 5' picked") << "" << " 5" << " 5" << QByteArray(" 5\r\n") << shown + "COM 5"
                                     << QStringList();
        QTest::newRow("'12' typed") << "" << "12" << "12" << QByteArray(" 12\r\n") << shown + "COM12"
                                    << QStringList();
        QTest::newRow("'COM3': last character") << "" << "COM3" << "3" << QByteArray(" 3\r\n")
                                                << shown + "COM3" << QStringList();
        QTest::newRow("'17' above 16") << "" << "17" << "7" << old << oldCaption << QStringList{above, devices};
        QTest::newRow("'COM20' above 16") << "" << "COM20" << "7" << old << oldCaption
                                          << QStringList{above, devices};
        QTest::newRow("' 4' no such port") << "" << " 4" << "7" << old << oldCaption << QStringList{wrong};
        QTest::newRow("'COMx' no number") << "" << "COMx" << "7" << old << oldCaption << QStringList{wrong};
        QTest::newRow("'0'") << "" << "0" << "7" << old << oldCaption << QStringList{wrong};
        QTest::newRow("'100' takes '00'") << "" << "100" << "7" << old << oldCaption << QStringList{wrong};
        QTest::newRow("'-1'") << "" << "-1" << "7" << old << oldCaption << QStringList{wrong};
        QTest::newRow("'4.5' takes '.5', port 0") << "" << "4.5" << "7" << old << oldCaption
                                                  << QStringList{wrong};
        QTest::newRow("'5.' takes '5.', port 5") << "" << "5." << "5." << QByteArray(" 5\r\n") << shown + "COM5."
                                                 << QStringList();
        // the form feed is no blank, so the last character is taken: dialog and file agree on 3
        QTest::newRow("form feed then '3'") << "" << "\x0c" "3" << "3" << QByteArray(" 3\r\n") << shown + "COM3"
                                            << QStringList();
        QTest::newRow("empty entry") << "" << "" << "7" << old << oldCaption << QStringList();
        QTest::newRow("English ' 4'") << "1" << " 4" << "7" << old << oldCaption
                                      << QStringList{"Selected wrong interface port !"};
        QTest::newRow("English '17'")
            << "1" << "17" << "7" << old << oldCaption
            << QStringList{"Port number must be <= 16, please change the number in the device manager !",
                           "Serial ports on this computer:"};
    }
    void okButton()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, entry);
        QFETCH(QString, comPortNr);
        QFETCH(QByteArray, file);
        QFETCH(QString, caption);
        QFETCH(QStringList, messages);
        setClipboard(clipboard.isEmpty() ? QStringLiteral("<none>") : clipboard);
        m_controller->show();
        QCOMPARE(m_host->vars.ComPortNr, QStringLiteral(" 7")); // from "Port.txt"
        m_host->vars.ComPortNr = QStringLiteral("7");

        clickOk(entry);

        QCOMPARE(m_host->vars.ComPortNr, comPortNr);
        QCOMPARE(fileBytes(portFile()), file);
        QCOMPARE(m_host->caption, caption);
        QCOMPARE(messageFirstLines(), messages);
        for (const ShownMessage &m : m_messages) {
            QCOMPARE(m.title, QStringLiteral("COM 1-16 gültig"));
        }
        QCOMPARE(m_controller->portAccepted(), file != oldFile);
        QCOMPARE(m_host->saves, file != oldFile ? 1 : 0);
        QVERIFY(m_controller->dialog()); // hidden, still loaded
        QVERIFY(!m_controller->dialog()->isVisible());
        for (int port : {3, 5, 12})
            QVERIFY2(portOpensNow(port), "the test open gives the port back");
    }

    void typingAndEnterConfirms()
    {
        m_controller->show();
        QComboBox *combo = portText();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("12"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);

        QCOMPARE(m_host->vars.ComPortNr, QStringLiteral("12"));
        QCOMPARE(fileBytes(portFile()), QByteArray(" 12\r\n"));
        QVERIFY(!m_controller->dialog()->isVisible());
        QCOMPARE(combo->count(), 16); // a typed entry is not added to the list
    }

    void failedOpenSaysWhy()
    {
        m_controller->show();
        clickOk(QStringLiteral(" 4"));
        QCOMPARE(m_messages.size(), 1);
        const QStringList paragraphs = m_messages[0].text.split(QStringLiteral("\n\n"));
        QCOMPARE(paragraphs.size(), 2);
        QCOMPARE(paragraphs[0], QStringLiteral("Falsche Schnittstelle gewählt !"));
        QVERIFY2(paragraphs[1].contains(QStringLiteral("COM4")), qPrintable(paragraphs[1]));
    }

    void portHeldByRunningTransferFails()
    {
        SerialPortControl transfer(folder()); // the main window's port in a running transfer
        transfer.setCommPort(5);
        transfer.setPortOpen(true);

        m_controller->show();
        clickOk(QStringLiteral(" 5"));

        QCOMPARE(messageFirstLines(), QStringList{"Falsche Schnittstelle gewählt !"});
        QCOMPARE(m_host->vars.ComPortNr, QStringLiteral(" 7")); // the next transfer opens what the caption names
        QCOMPARE(fileBytes(portFile()), QByteArray(" 7\r\n"));
        QCOMPARE(m_host->caption, oldCaption);
        QVERIFY(!m_controller->portAccepted());
        QVERIFY(!m_controller->dialog()->isVisible());
        // the transfer keeps its port and its line
        QVERIFY(transfer.portOpen());
        transfer.output("T4");
        QCOMPARE(m_ptys[5]->read(2), QByteArray("T4"));
    }

    void secondShowingKeepsWhatWasLeft()
    {
        setClipboard(QStringLiteral("1"));
        m_controller->show();
        QDialog *first = m_controller->dialog();
        clickOk(QStringLiteral(" 4")); // refused: "Port.txt" keeps ' 7'
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!first->isVisible());
        QVERIFY(!writeWholeFile(portFile(), " 9\r\n"));

        setClipboard(QStringLiteral("0"));
        m_controller->show();

        QCOMPARE(m_controller->dialog(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(m_controller->interface1().LangIndex, 1);
        QCOMPARE(first->windowTitle(), englishCaptions[0]);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0"));
        QCOMPARE(portText()->currentText(), QStringLiteral(" 4"));
        QCOMPARE(m_host->vars.ComPortNr, QStringLiteral(" 7")); // the refused ' 4' was never taken
        QCOMPARE(m_host->closeMainPortCalls, 2);
        QVERIFY(!m_host->dialogVisibleWhenPortClosed);
    }

    void closingUnloads_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close box") << false;
        QTest::newRow("Escape") << true;
    }
    void closingUnloads()
    {
        QFETCH(bool, escape);
        m_controller->show();
        QCOMPARE(m_controller->interface1().LangIndex, 0);
        portText()->setEditText(QStringLiteral("11"));

        if (escape)
            QTest::keyClick(m_controller->dialog(), Qt::Key_Escape);
        else
            QVERIFY(m_controller->dialog()->close());
        QVERIFY(!m_controller->dialog());

        setClipboard(QStringLiteral("1"));
        m_controller->show();

        QVERIFY(m_controller->dialog());
        QVERIFY(m_controller->dialog()->isVisible());
        QCOMPARE(m_controller->interface1().LangIndex, 1);
        QCOMPARE(m_controller->dialog()->windowTitle(), englishCaptions[0]);
        QVERIFY(clipboardEmpty());
        QCOMPARE(portText()->currentText(), QStringLiteral(" 7")); // "Port.txt" read again
        QCOMPARE(portText()->count(), 16);
    }

    void questionButton_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("heading");
        QTest::newRow("German") << "<none>"
                                << "Bitte im Gerätemanager die Geräteschnittstelle auswählen. Die "
                                   "Geräteschnittstelle muss kleiner COM 16 sein, diese kann im "
                                   "Gerätemanager geändert werden !"
                                << "Serielle Schnittstellen an diesem Rechner:";
        QTest::newRow("English") << "1"
                                 << "Please select the interface port at the device manager. The COM port "
                                    "number must be less than COM 16, please change this setting at the "
                                    "device manager !"
                                 << "Serial ports on this computer:";
    }
    void questionButton()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        QFETCH(QString, heading);
        setClipboard(clipboard);
        m_controller->show();

        QTest::mouseClick(m_controller->dialog()->findChild<QPushButton *>("Frage"), Qt::LeftButton);

        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[0].title, QStringLiteral("COM 1-16 gültig"));
        QCOMPARE(m_messages[0].text, message);
        QCOMPARE(m_messages[1].title, QStringLiteral("COM 1-16 gültig"));
        const QStringList lines = m_messages[1].text.split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 2), QStringList({heading, QString()}));
        for (int port : {3, 5, 12}) {
            // each linked port is listed by its number and the device the link reaches
            const QString device = QFileInfo(m_ptys[port]->slavePath()).canonicalFilePath();
            const QString entry = QStringLiteral("COM%1: %2").arg(port).arg(device);
            const bool listed = std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
                return line == entry || line.startsWith(entry + QLatin1Char(','));
            });
            QVERIFY2(listed, qPrintable(m_messages[1].text));
        }
        QVERIFY(m_controller->dialog()->isVisible());
        QCOMPARE(m_host->vars.ComPortNr, QStringLiteral(" 7"));
        QCOMPARE(fileBytes(portFile()), QByteArray(" 7\r\n"));
    }

    // Giving a listed device a number: the link in the program folder, the list and
    // the entry show it at once, and O.K. keeps it as any other number.
    void deviceListAssigns()
    {
        const QString device = QFileInfo(m_ptys[12]->slavePath()).canonicalFilePath();
        QStringList after;
        m_onDeviceList = [&](QDialog &list) {
            auto *devices = list.findChild<QListWidget *>("Devices");
            auto *number = list.findChild<QComboBox *>("ComNumber");
            auto *assign = list.findChild<QPushButton *>("Assign");
            for (int i = 0; i < devices->count(); ++i)
                if (devices->item(i)->text().startsWith(QStringLiteral("COM12: ") + device))
                    devices->setCurrentRow(i);
            QCOMPARE(number->currentText(), QStringLiteral("COM12")); // its own number offered
            number->setCurrentText(QStringLiteral("COM9"));
            QTest::mouseClick(assign, Qt::LeftButton);
            for (int i = 0; i < devices->count(); ++i)
                after << devices->item(i)->text();
            // a plain file named COM3 is no link of ours: refused, nothing changes
            QFile::remove(folder() + "/ports/COM3");
            QVERIFY(writeWholeFile(folder() + "/ports/COM3", "x").has_value() == false);
            number->setCurrentText(QStringLiteral("COM3"));
            QTest::mouseClick(assign, Qt::LeftButton);
        };
        m_controller->show();
        QTest::mouseClick(m_controller->dialog()->findChild<QPushButton *>("Frage"), Qt::LeftButton);

        QVERIFY2(after.contains(QStringLiteral("COM9: %1, Pseudo-Terminal").arg(device)), qPrintable(after.join(u'\n')));
        QCOMPARE(QFileInfo(folder() + "/ports/COM9").symLinkTarget(), m_ptys[12]->slavePath());
        QVERIFY(!QFileInfo(folder() + "/ports/COM12").isSymLink());
        QCOMPARE(messageFirstLines().mid(2), QStringList{"„" + folder() + "/ports/COM3“ ist kein Verweis und bleibt, wie es ist."});
        QCOMPARE(portText()->currentText(), QStringLiteral(" 9"));
        QCOMPARE(fileBytes(portFile()), oldFile); // only O.K. keeps the number

        QTest::mouseClick(m_controller->dialog()->findChild<QPushButton *>("OK1"), Qt::LeftButton);
        QVERIFY(m_controller->portAccepted());
        QCOMPARE(fileBytes(portFile()), QByteArray(" 9\r\n"));
    }

    void deviceListWording_data()
    {
        QTest::addColumn<int>("langIndex");
        QTest::addColumn<QList<SerialDeviceInfo>>("devices");
        QTest::addColumn<QString>("text");

        SerialDeviceInfo usb;
        usb.systemLocation = QStringLiteral("/dev/ttyUSB0");
        usb.description = QStringLiteral("USB-Serial Controller");
        usb.manufacturer = QStringLiteral("Prolific");
        usb.vendorId = 0x067b;
        usb.productId = 0x2303;
        usb.comNumber = 3;
        SerialDeviceInfo bare;
        bare.systemLocation = QStringLiteral("/dev/ttyS0");

        QTest::newRow("German") << 0 << QList<SerialDeviceInfo>{usb, bare}
                                << "Serielle Schnittstellen an diesem Rechner:\n\n"
                                   "COM3: /dev/ttyUSB0, USB-Serial Controller, Hersteller Prolific, USB 067b:2303\n"
                                   "ohne COM-Nummer: /dev/ttyS0";
        QTest::newRow("English") << 1 << QList<SerialDeviceInfo>{usb, bare}
                                 << "Serial ports on this computer:\n\n"
                                    "COM3: /dev/ttyUSB0, USB-Serial Controller, maker Prolific, USB 067b:2303\n"
                                    "no COM number: /dev/ttyS0";
        SerialDeviceInfo twice = bare;
        twice.systemLocation = QStringLiteral("/dev/ttyS1");
        twice.comNumber = 2;
        twice.comNumbers = {2, 5}; // its own number and a link given in the list
        QTest::newRow("two numbers") << 0 << QList<SerialDeviceInfo>{twice}
                                     << "Serielle Schnittstellen an diesem Rechner:\n\nCOM2, COM5: /dev/ttyS1";
        QTest::newRow("none German") << 0 << QList<SerialDeviceInfo>{}
                                     << "Serielle Schnittstellen an diesem Rechner:\n\n"
                                        "Keine serielle Schnittstelle gefunden.";
        QTest::newRow("none English") << 1 << QList<SerialDeviceInfo>{}
                                      << "Serial ports on this computer:\n\nNo serial port found.";
    }
    void deviceListWording()
    {
        QFETCH(int, langIndex);
        QFETCH(QList<SerialDeviceInfo>, devices);
        QFETCH(QString, text);
        Interface1 interface1;
        interface1.LangIndex = qint16(langIndex);
        interface1.fillPortDialogTexts();
        QCOMPARE(serialDeviceListText(devices, interface1), text);
    }

    void orderOfControlOperations_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("refuseOpen");
        QTest::addColumn<QStringList>("operations");
        QTest::newRow("opens") << " 5" << false
                               << QStringList{"CommPort = 5", "PortOpen = true", "PortOpen? true",
                                              "PortOpen = false"};
        QTest::newRow("refused") << " 4" << true
                                 << QStringList{"CommPort = 4", "PortOpen = true", "  throws", "PortOpen? false"};
        QTest::newRow("above 16 touches nothing") << "17" << false << QStringList();
        QTest::newRow("port 0 touches nothing") << "0" << false << QStringList();
        QTest::newRow("empty touches nothing") << "" << false << QStringList();
    }
    void orderOfControlOperations()
    {
        QFETCH(QString, entry);
        QFETCH(bool, refuseOpen);
        QFETCH(QStringList, operations);
        QStringList log;
        m_controller->setCommFactory([&] {
            auto comm = std::make_unique<kalvento::test::RecordingComm>(log);
            if (refuseOpen)
                comm->failAt = QStringLiteral("PortOpen = true");
            return comm;
        });
        m_controller->show();
        QCOMPARE(log, QStringList{"Settings = 38400,n,8,1"}); // the stored configuration
        log.clear();

        clickOk(entry);

        QCOMPARE(log, operations);
        if (refuseOpen) {
            // the control's own reason stands under the message
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].text, QStringLiteral("Falsche Schnittstelle gewählt !\n\n")
                                             + kalvento::test::RecordingComm(log).failMessage);
        }
    }
};

QTEST_MAIN(TestPortDialog)
#include "test_port_dialog.moc"
