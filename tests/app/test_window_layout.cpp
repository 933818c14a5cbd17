// The main window as it stands after start-up: every control in its place, with
// its look and visibility, and the complete menu tree.
#include "window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace kalvento;
using namespace kalvento::test;

namespace {
// The design's twips at 12 twips per pixel.
QRect fromTwips(int left, int top, int width, int height)
{
    return QRect(qRound(left / 12.0), qRound(top / 12.0), qRound(width / 12.0), qRound(height / 12.0));
}

// One row per item of the menu bar, depth first: dashes for the depth, the name,
// the caption and the shortcut; separators show as "(separator)".
void flatten(const QList<QAction *> &actions, int depth, QStringList &rows)
{
    for (QAction *a : actions) {
        const QString prefix = QString(depth, QLatin1Char('-')) + a->objectName();
        if (QMenu *sub = a->menu()) {
            rows << prefix + QStringLiteral(" | ") + sub->objectName() + QStringLiteral(" | ") + a->text();
            flatten(sub->actions(), depth + 1, rows);
        } else if (a->isSeparator()) {
            rows << prefix + QStringLiteral(" | (separator)");
        } else {
            rows << prefix + QStringLiteral(" | ") + a->text() + QStringLiteral(" | ")
                    + a->shortcut().toString(QKeySequence::PortableText);
        }
    }
}
} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT

    ProgramFolder folder;
    QStringList commLog;
    std::unique_ptr<Recorders> recorders;
    std::unique_ptr<MainWindow> window;

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(folder.write("Port.txt", " 3\r\n"));
        recorders = std::make_unique<Recorders>();
        window = makeWindow(folder.path(), commLog);
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->windowTitle(), QStringLiteral("KALVENTO Programm")); // the design's caption
        window->startUp();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanupTestCase()
    {
        window.reset();
        recorders.reset();
    }

    void startsWithoutQuestions()
    {
        QVERIFY(recorders->messages.isEmpty());
        QVERIFY(recorders->dialogs.isEmpty());
        QCOMPARE(window->windowTitle(), QStringLiteral(" KALVENTO / Gerät angeschlossen an COM3"));
    }

    void clientAreaHasTheDesignSize()
    {
        QCOMPARE(window->centralWidget()->size(), QSize(1027, 684)); // 12324 x 8208 twips
        QVERIFY(window->menuBar()->isVisible());
        QVERIFY(!window->windowIcon().isNull());
        QVERIFY(window->windowIcon().availableSizes().contains(QSize(32, 32)));
    }

    void controlsInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("visibleAtStart");

        QTest::newRow("stat1") << "stat1" << "QListView" << fromTwips(0, 240, 4212, 5424) << false;
        QTest::newRow("Picture2") << "Picture2" << "QLabel" << fromTwips(4329, 234, 7200, 5052) << true;
        QTest::newRow("Datenscroll1") << "Datenscroll1" << "QProgressBar" << fromTwips(364, 5265, 3614, 299) << false;
        QTest::newRow("WarnText1") << "WarnText1" << "QLabel" << fromTwips(117, 5850, 3133, 247) << false;
        QTest::newRow("FxuText1") << "FxuText1" << "QLabel" << fromTwips(117, 6084, 3497, 728) << false;
        QTest::newRow("WarnText2") << "WarnText2" << "QLabel" << fromTwips(117, 6903, 3848, 372) << false;
        QTest::newRow("Clipboard1") << "Clipboard1" << "QPushButton" << fromTwips(117, 7488, 3852, 492) << false;
        QTest::newRow("Picture3") << "Picture3" << "QLabel" << fromTwips(4440, 6000, 372, 372) << true;
        QTest::newRow("Picture1") << "Picture1" << "QLabel" << fromTwips(8190, 5850, 960, 912) << true;
        QTest::newRow("Text1") << "Text1" << "QPlainTextEdit" << fromTwips(9243, 5850, 2868, 1572) << true;
    }
    void controlsInPlace()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, place);
        QFETCH(bool, visibleAtStart);

        auto *w = window->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY(w->inherits(kind.toLatin1()));
        QCOMPARE(w->parentWidget(), window->centralWidget());
        QCOMPARE(w->geometry(), place);
        QCOMPARE(w->isVisible(), visibleAtStart);
    }

    void textsAndTooltips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");

        QTest::newRow("WarnText1") << "WarnText1" << "Nach Datentransfer Taste ESC drücken !" << "";
        QTest::newRow("FxuText1")
            << "FxuText1"
            << "FXU-ST COM-Confuguration: baudrate=1200 / data,stopbits=7,2 /  c:00 / L:00 / c.LF / .Pc "
            << "COM-Configuration for FXU-ST ( s.instructions IV. ! )";
        QTest::newRow("WarnText2") << "WarnText2" << "" << "";
        QTest::newRow("Clipboard1") << "Clipboard1" << "Daten in Clipboard kopieren" << "";
        QTest::newRow("Picture1") << "Picture1" << "" << "TEMBO-PROBE V1.0";
    }
    void textsAndTooltips()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);

        QWidget *w = window->findChild<QWidget *>(name);
        QVERIFY(w);
        QString shown;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->pixmap().isNull())
            shown = label->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            shown = edit->text();
        else if (auto *button = qobject_cast<QPushButton *>(w))
            shown = button->text();
        QCOMPARE(shown, text);
        QCOMPARE(w->toolTip(), toolTip);
    }

    void contactBlockHasEightLines()
    {
        auto *text = window->findChild<QPlainTextEdit *>("Text1");
        QVERIFY(text);
        QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.takeLast(), QString()); // every line ends, the last one too
        QCOMPARE(lines.size(), 8);
        for (const QString &line : lines)
            QVERIFY(!line.trimmed().isEmpty());
        QCOMPARE(lines[1], QStringLiteral("Vertrieb und Service"));
    }

    void fonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");

        QTest::newRow("WarnText1") << "WarnText1" << "Arial" << 7.2;
        QTest::newRow("FxuText1") << "FxuText1" << "Arial" << 9.0;
        QTest::newRow("WarnText2") << "WarnText2" << "Arial" << 7.2;
        QTest::newRow("Clipboard1") << "Clipboard1" << "MS Sans Serif" << 7.8;
        QTest::newRow("Text1") << "Text1" << "Arial" << 7.2;
    }
    void fonts()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(double, points);

        const QFont font = window->findChild<QWidget *>(name)->font();
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSizeF(), points);
        QVERIFY(font.bold());
    }

    void colours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");

        QTest::newRow("WarnText1 black on yellow") << "WarnText1" << QColor(0, 0, 0) << QColor(255, 255, 0);
        QTest::newRow("WarnText2 blue on grey") << "WarnText2" << QColor(0, 0, 255) << QColor(224, 224, 224);
        QTest::newRow("Text1 dark blue on grey") << "Text1" << QColor(0, 0, 192) << QColor(224, 224, 224);
    }
    void colours()
    {
        QFETCH(QString, name);
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);

        QWidget *w = window->findChild<QWidget *>(name);
        const bool label = qobject_cast<QLabel *>(w) != nullptr;
        const QPalette::ColorRole fg = label ? QPalette::WindowText : QPalette::Text;
        const QPalette::ColorRole bg = label ? QPalette::Window : QPalette::Base;
        QCOMPARE(w->palette().color(QPalette::Active, fg), foreground);
        QCOMPARE(w->palette().color(QPalette::Active, bg), background);
        if (label)
            QVERIFY(w->autoFillBackground());

        // and so they are drawn: the middle of the bottom edge is background
        w->show();
        const QImage image = w->grab().toImage();
        w->hide();
        QCOMPARE(QColor(image.pixel(image.width() / 2, image.height() - 3)), background);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");

        QTest::newRow("product photograph") << "Picture2" << QSize(600, 421);
        QTest::newRow("help symbol") << "Picture3" << QSize(24, 23);
        QTest::newRow("logo") << "Picture1" << QSize(80, 76);
    }
    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        auto *label = window->findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->pixmap().size(), size);
        // Shown whole and unscaled: a stretched picture fills its box exactly, the
        // others fit into theirs.
        if (label->hasScaledContents())
            QCOMPARE(label->size(), size);
        QVERIFY(label->width() >= size.width() && label->height() >= size.height());
    }

    void progressBarStartsAtHundred()
    {
        auto *bar = window->findChild<QProgressBar *>("Datenscroll1");
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(window->progressMaximum(), 100);
        QCOMPARE(window->progressValue(), 0);
    }

    void dataListShowsTheModel()
    {
        auto *list = window->findChild<QListView *>("stat1");
        QCOMPARE(list->model(), &window->dataList());
        QVERIFY(list->uniformItemSizes());
        QCOMPARE(window->dataList().count(), 0);
    }

    void menuTree()
    {
        QStringList rows;
        flatten(window->menuBar()->actions(), 0, rows);
        const QStringList expected = {
            " | mnuDatei | &Datei",
            "-mnuOpen | &Messdatenfile öffnen | Ctrl+O",
            "-mnuSpeichern | &Messdatenfile speichern | Ctrl+S",
            "-mnuDrucken | &Messdatenfile drucken | Ctrl+P",
            "-mnuTrenn | (separator)",
            "-mnuEnd | &Programm beenden | Ctrl+E",
            " | mnuCom | &Schnittstelle",
            "-mnuInterface1 | Schnittstelle wählen | Ctrl+F1",
            " | mnuEinlese | &Daten Transfer",
            "- | mnuCoat | &Schichtdicken-Messgeräte",
            "--mnuOS | &1 ORBA-SCAN FE-K / FN-K | ",
            "--mnuTrenn15 | (separator)",
            "--mnuMaster | &2 TEMBO-SCAN Profi - Master | ",
            "--mnuTrenn14 | (separator)",
            "--mnuLuxaScan | &3 LUXA-SCAN FE-R / FN mit Kabelanschluss | ",
            "--mnuTrenn11 | (separator)",
            "--mnuLuxaScan_Radio | &4 LUXA-SCAN FE-R / FN mit Radio Control | ",
            "--mnuTrenn13 | (separator)",
            "--mnuTemboFN | &5 TEMBO-SCAN FE-R / FN | ",
            "--mnuTrenn3 | (separator)",
            "--mnuTemboST | &6 TEMBO-SCAN 4/8/16-ST | ",
            "--mnuTrenn5 | (separator)",
            "--mnuKVR_ST2 | &7 KVR-ST II / TEMBO-SCAN 60F-ST | ",
            "-mnuTrenn6 | (separator)",
            "- | mnuField | Feldstärken-Messgeräte",
            "--mnuFX120 | &1 FX-120 | ",
            "--mnuTrenn7 | (separator)",
            "--mnuFXU | &2 FXU-ST | ",
            "--mnuTrenn8 | (separator)",
            "--mnuFX2400 | &3 FX-2400 | ",
            "-mnuTrenn10 | (separator)",
            " | mnuAuswertung | &Auswertung",
            "-mnuStatistik | &Statistik | Ctrl+T",
            "-mnuPruefbericht | &Prüfbericht... | Ctrl+R",
            "-mnuExport | Messwerte &exportieren... | ",
            " | mnuHelp | &Hilfe",
            "-mnuHelp1 | &Kalvento Hilfe  | F1",
            "-mnuInfo | Info | ",
        };
        QCOMPARE(rows, expected);
    }

    void everyMenuAndItemEnabledAtStart()
    {
        QStringList disabled;
        const QList<QAction *> all = window->findChildren<QAction *>();
        QVERIFY(all.size() >= 34);
        for (QAction *a : all)
            if (!a->isEnabled())
                disabled << a->objectName();
        QCOMPARE(disabled, QStringList());
    }
};

QTEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"
