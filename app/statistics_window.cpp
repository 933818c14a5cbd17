#include "app/statistics_window.h"

#include "app/report_dialog.h"
#include "core/program_folder.h"
#include "documents/data_list_model.h"
#include "documents/list_printout.h"
#include "evaluation/german_numbers.h"
#include "reports/block_chart.h"
#include "reports/chart_painter.h"
#include "reports/export_dialog.h"
#include "reports/export_evaluation.h"
#include "ui/message_box.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kalvento {

using namespace evaluation;

namespace {

const QColor kFail = verdictColor(Verdict::Fail);

QString html(const QString &text) { return text.toHtmlEscaped(); }

} // namespace

// ---- the table of blocks -----------------------------------------------------------

class BlockTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setEvaluation(const Evaluation *evaluation)
    {
        beginResetModel();
        m_evaluation = evaluation;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_evaluation ? 0 : int(m_evaluation->blocks.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 10; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const names[] = {"Block", "n",     "Mittelwert", "s",        "Min",
                                            "Max",   "Spannweite", "VK %",  "ungültig", "Ergebnis"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 10)
            return QString::fromUtf8(names[section]);
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int((section == 9 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !m_evaluation || index.row() >= m_evaluation->blocks.size())
            return {};
        const BlockResult &block = m_evaluation->blocks[index.row()];
        const Figures &f = block.figures;
        const int column = index.column();
        if (role == Qt::TextAlignmentRole)
            return int((column == 9 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        if (column == 9 && role == Qt::ForegroundRole)
            return verdictColor(block.verdict.verdict);
        if (column == 9 && role == Qt::ToolTipRole && !block.verdict.reasons.isEmpty())
            return block.verdict.reasons.join(QLatin1Char('\n'));
        if (role != Qt::DisplayRole)
            return {};
        switch (column) {
        case 0: return block.block.number;
        case 1: return germanFigure(f, FigureColumn::N);
        case 2: return figureText(f, FigureColumn::Mean);
        case 3: return figureText(f, FigureColumn::S);
        case 4: return figureText(f, FigureColumn::Min);
        case 5: return figureText(f, FigureColumn::Max);
        case 6: return figureText(f, FigureColumn::Range);
        case 7: return germanFigure(f, FigureColumn::Cv);
        case 8: return germanFigure(f, FigureColumn::Invalid);
        case 9: return block.verdict.verdict == Verdict::None ? QStringLiteral("–") : verdictText(block.verdict.verdict);
        }
        return {};
    }

private:
    const Evaluation *m_evaluation = nullptr;
};

// ---- the chart -------------------------------------------------------------------------

class ChartView : public QWidget {
public:
    explicit ChartView(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("chart"));
        setMinimumHeight(220);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setData(ChartData data)
    {
        // a long block's classes are counted once, not on every paint
        m_chart.emplace(std::move(data), font());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (m_chart)
            m_chart->paint(painter, QRectF(rect()).adjusted(6, 6, -6, -6));
    }

private:
    std::optional<ChartPainter> m_chart;
};

// ---- the window --------------------------------------------------------------------------

StatisticsWindow::StatisticsWindow(const DataListModel &list, QString programFolder, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window), m_list(list), m_programFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("Statistik"));
    setWindowTitle(QStringLiteral("KALVENTO – Statistik"));
    m_settings = loadEvaluationSettings(m_programFolder);

    // the rule and its limits
    m_rule = new QComboBox(this);
    m_rule->setObjectName(QStringLiteral("rule"));
    m_rule->addItem(QStringLiteral("keine Regel"), QString());
    for (RuleKind rule : allRules())
        m_rule->addItem(ruleCaption(rule), ruleName(rule));
    auto *limitsRow = new QHBoxLayout;
    auto *ruleLabel = new QLabel(QStringLiteral("&Regel:"), this);
    ruleLabel->setBuddy(m_rule);
    limitsRow->addWidget(ruleLabel);
    limitsRow->addWidget(m_rule);
    auto limitField = [this, limitsRow](const QString &name, const QString &caption, QLineEdit *&edit) {
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * 9 + 12);
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        m_limitLabels << label;
        limitsRow->addSpacing(8);
        limitsRow->addWidget(label);
        limitsRow->addWidget(edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { judgeAgain(); });
        connect(edit, &QLineEdit::editingFinished, this, [this] { saveSettings(); });
    };
    limitField(QStringLiteral("nominal"), QStringLiteral("&NDFT:"), m_nominal);
    limitField(QStringLiteral("minimum"), QStringLiteral("M&in:"), m_minimum);
    limitField(QStringLiteral("maximum"), QStringLiteral("M&ax:"), m_maximum);
    limitField(QStringLiteral("spotSize"), QStringLiteral("Messwerte je S&pot:"), m_spotSize);
    m_unit = new QLabel(this);
    m_unit->setObjectName(QStringLiteral("unit"));
    limitsRow->addWidget(m_unit);
    limitsRow->addStretch(1);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setStyleSheet(QStringLiteral("color: #C62828;"));
    m_problem->setWordWrap(true);

    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("verdict"));
    QFont big = m_verdict->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    m_verdict->setFont(big);
    m_reasons = new QLabel(this);
    m_reasons->setObjectName(QStringLiteral("reasons"));
    m_reasons->setWordWrap(true);
    m_reasons->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_model = new BlockTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("blocks"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // widths from the font, not from the rows: a list of 50,000 blocks is not measured
    const QString widest[] = {"Block", "99999", "9999,99 µm", "9999,99 µm", "9999,9 µm",
                              "9999,9 µm", "9999,9 µm", "VK %", "ungültig", "nicht bestanden"};
    // the header's own caption counts too, in the header's (bold) font
    const QFontMetrics header(m_table->horizontalHeader()->font());
    for (int column = 0; column < 10; ++column) {
        const QString caption = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        m_table->setColumnWidth(column, std::max(m_table->fontMetrics().horizontalAdvance(widest[column]),
                                                 header.horizontalAdvance(caption) * 11 / 10) + 14);
    }
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumHeight(m_table->fontMetrics().height() * 7);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showSelectedBlock(); });

    m_details = new QLabel(this);
    m_details->setObjectName(QStringLiteral("details"));
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_chart = new ChartView(this);

    m_report = new QPushButton(QStringLiteral("&Prüfbericht..."), this);
    m_report->setObjectName(QStringLiteral("report"));
    connect(m_report, &QPushButton::clicked, this, [this] { makeReport(); });
    auto *close = new QPushButton(QStringLiteral("&Schließen"), this);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_report);
    m_export = new QPushButton(QStringLiteral("Messwerte &exportieren..."), this);
    m_export->setObjectName(QStringLiteral("export"));
    connect(m_export, &QPushButton::clicked, this, [this] { exportReadings(); });
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(limitsRow);
    layout->addWidget(m_problem);
    layout->addWidget(m_verdict);
    layout->addWidget(m_reasons);
    layout->addWidget(m_table, 2);
    layout->addWidget(m_details);
    layout->addWidget(m_chart, 3);
    layout->addLayout(buttons);
    resize(820, 720);

    // the limits as the user left them
    m_rule->setCurrentIndex(std::max(0, m_rule->findData(m_settings.rule)));
    m_nominal->setText(m_settings.nominal);
    m_minimum->setText(m_settings.minimum);
    m_maximum->setText(m_settings.maximum);
    m_spotSize->setText(m_settings.spotSize.isEmpty() ? QString::number(kDefaultSpotSize) : m_settings.spotSize);
    connect(m_rule, &QComboBox::currentIndexChanged, this, [this] {
        ruleChosen();
        judgeAgain();
        saveSettings();
    });
    ruleChosen();

    m_reportFile.DialogTitle = QStringLiteral("Prüfbericht speichern");
    m_reportFile.DefaultExt = QStringLiteral("pdf");
    m_reportFile.Filter = QStringLiteral("PDF-Dokument (*.pdf)|*.pdf|Alle Dateien (*)|*|");
    m_reportFile.FileName = QStringLiteral("Prüfbericht.pdf");

    // The list tells of every change: a transfer's new rows, an open, a new list.
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, [this] { refreshNow(); });
    connect(&m_list, &QAbstractItemModel::modelReset, this, [this] { scheduleRefresh(); });
    connect(&m_list, &QAbstractItemModel::layoutChanged, this, [this] { scheduleRefresh(); });
    connect(&m_list, &QAbstractItemModel::rowsInserted, this, [this] { scheduleRefresh(); });
    connect(&m_list, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleRefresh(); });
    connect(&m_list, &QAbstractItemModel::dataChanged, this, [this] { scheduleRefresh(); });
}

StatisticsWindow::~StatisticsWindow() = default;

void StatisticsWindow::showBeside(QWidget *mainWindow)
{
    if (!m_placed && mainWindow) {
        m_placed = true;
        const QRect main = mainWindow->frameGeometry();
        QPoint at(main.right() + 8, main.top());
        if (const QScreen *screen = mainWindow->screen()) {
            const QRect free = screen->availableGeometry();
            at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - width())));
            at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - height())));
        }
        move(at);
        m_table->setFocus(); // the arrow keys go through the blocks
    }
    show();
    raise();
    activateWindow();
}

void StatisticsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refreshNow();
}

void StatisticsWindow::hideEvent(QHideEvent *event)
{
    saveSettings();
    QWidget::hideEvent(event);
}

void StatisticsWindow::scheduleRefresh()
{
    m_stale = true;
    if (!isVisible() || m_refresh.isActive())
        return;
    // At once; while a transfer runs at most four times a second, and a long list
    // (each look at it costing more) less often: the reception keeps four fifths
    // of the time at least.
    const qint64 pause = std::max<qint64>(250, 4 * m_refreshCostMs);
    const qint64 since = m_lastRefresh.isValid() ? m_lastRefresh.elapsed() : pause;
    m_refresh.start(since >= pause ? 0 : int(pause - since));
}

void StatisticsWindow::refreshNow()
{
    m_refresh.stop();
    QElapsedTimer cost;
    cost.start();
    m_blocks = splitBlocks(m_list.entries());
    m_stale = false;
    judgeAgain();
    m_refreshCostMs = cost.elapsed();
    m_lastRefresh.start();
}

namespace {

// A limit the rule takes, read from its field: nothing when empty, a problem when
// the text is no number.
std::optional<double> readLimit(const QLineEdit *edit, const QString &name, QString &problem)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> value = readDecimal(text);
    if (!value && problem.isEmpty())
        problem = QStringLiteral("%1: „%2“ ist keine Zahl.").arg(name, text);
    return value;
}

} // namespace

StatisticsWindow::Entered StatisticsWindow::entered() const
{
    Entered entered;
    RuleLimits &limits = entered.limits;
    limits.rule = ruleFromName(m_rule->currentData().toString());
    if (!limits.rule)
        return entered;
    const RuleKind rule = *limits.rule;
    if (ruleUses(rule, LimitField::Nominal))
        limits.nominal = readLimit(m_nominal, QStringLiteral("NDFT"), entered.problem);
    if (ruleUses(rule, LimitField::Minimum))
        limits.minimum = readLimit(m_minimum, QStringLiteral("Min"), entered.problem);
    if (ruleUses(rule, LimitField::Maximum))
        limits.maximum = readLimit(m_maximum, QStringLiteral("Max"), entered.problem);
    if (ruleUses(rule, LimitField::SpotSize)) {
        const QString name = QStringLiteral("Messwerte je Spot");
        if (const std::optional<double> spot = readLimit(m_spotSize, name, entered.problem); !spot) {
            limits.spotSize = kDefaultSpotSize;
        } else if (*spot == std::floor(*spot) && std::abs(*spot) < 1e6) {
            limits.spotSize = int(*spot);
        } else if (entered.problem.isEmpty()) {
            entered.problem = QStringLiteral("%1: „%2“ ist keine ganze Zahl.").arg(name, m_spotSize->text().trimmed());
        }
    }
    if (entered.problem.isEmpty())
        if (const std::optional<LimitsProblem> unsound = checkLimits(limits))
            entered.problem = unsound->text;
    return entered;
}

RuleLimits StatisticsWindow::limits() const { return entered().limits; }
QString StatisticsWindow::limitsProblem() const { return entered().problem; }

void StatisticsWindow::ruleChosen()
{
    const std::optional<RuleKind> rule = ruleFromName(m_rule->currentData().toString());
    const std::pair<QLineEdit *, LimitField> fields[] = {
        {m_nominal, LimitField::Nominal},
        {m_minimum, LimitField::Minimum},
        {m_maximum, LimitField::Maximum},
        {m_spotSize, LimitField::SpotSize},
    };
    for (qsizetype i = 0; i < 4; ++i) {
        const bool used = rule && ruleUses(*rule, fields[i].second);
        fields[i].first->setVisible(used);
        m_limitLabels[i]->setVisible(used);
    }
}

void StatisticsWindow::judgeAgain()
{
    const Entered entered = this->entered();
    const QString &problem = entered.problem;
    // a limit mistyped is no limit to judge by: the figures only, and the problem named
    m_evaluation = evaluateBlocks(m_blocks, problem.isEmpty() ? entered.limits : RuleLimits{});
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    showEvaluation();
    emit refreshed();
}

void StatisticsWindow::showEvaluation()
{
    // the block shown stays shown
    const int selected = selectedBlock();
    const int number = selected >= 0 && selected < m_model->rowCount() ? m_table->model()->index(selected, 0).data().toInt() : 1;
    m_model->setEvaluation(&m_evaluation);

    QString unit;
    for (const BlockResult &block : m_evaluation.blocks)
        if (block.figures.n > 0 && block.figures.unit != Unit::None) {
            unit = unitText(block.figures.unit);
            break;
        }
    m_unit->setText(unit.isEmpty() ? QString() : QStringLiteral("(in %1)").arg(unit));

    const Verdict verdict = m_evaluation.verdict;
    QString text;
    if (verdict == Verdict::None)
        text = QStringLiteral("Keine Bewertung");
    else
        text = QStringLiteral("Ergebnis: ") + verdictText(verdict);
    m_verdict->setText(text);
    m_verdict->setStyleSheet(QStringLiteral("color: %1;").arg(verdictColor(verdict).name()));
    m_reasons->setText(m_evaluation.reasons.join(QLatin1Char('\n')));
    m_reasons->setVisible(!m_evaluation.reasons.isEmpty());

    int row = 0;
    for (qsizetype i = 0; i < m_evaluation.blocks.size(); ++i)
        if (m_evaluation.blocks[i].block.number == number)
            row = int(i);
    selectBlock(m_evaluation.blocks.isEmpty() ? -1 : row);
    showSelectedBlock();
}

int StatisticsWindow::selectedBlock() const
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void StatisticsWindow::selectBlock(int index)
{
    if (index < 0 || index >= m_model->rowCount()) {
        m_table->selectionModel()->clear();
        return;
    }
    m_table->selectionModel()->setCurrentIndex(m_model->index(index, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void StatisticsWindow::showSelectedBlock()
{
    const int index = selectedBlock();
    const bool readings = holdsReadings(m_evaluation);
    if (!readings || index < 0 || index >= m_evaluation.blocks.size()) {
        m_chart->setData({});
        m_details->setText(readings ? QString() : QStringLiteral("Die Liste enthält keine Messwerte."));
        return;
    }
    const BlockResult &block = m_evaluation.blocks[index];
    m_chart->setData(blockChartData(block, m_evaluation.limits));

    const Figures &f = block.figures;
    QString text = QStringLiteral("<b>Block %1</b>").arg(block.block.number);
    if (block.verdict.verdict != Verdict::None)
        text += QStringLiteral(": <span style=\"color: %1;\">%2</span>")
                    .arg(verdictColor(block.verdict.verdict).name(), html(verdictText(block.verdict.verdict)));
    QStringList gauge;
    for (const GaugeComparison &g : f.gauge) {
        const QString value = gaugeText(f, g);
        gauge << (g.agrees ? html(statisticName(g.gauge.statistic) + QLatin1Char(' ') + value)
                           : QStringLiteral("<span style=\"color: %1;\">%2 ≠</span>")
                                 .arg(kFail.name(), html(statisticName(g.gauge.statistic) + QLatin1Char(' ') + value)));
    }
    if (!gauge.isEmpty())
        text += QStringLiteral("<br>Vom Gerät: ") + gauge.join(QStringLiteral(" · "));
    for (const QString &reason : block.verdict.reasons)
        text += QStringLiteral("<br><span style=\"color: %1;\">• %2</span>").arg(kFail.name(), html(reason));
    QStringList notes = block.verdict.notes;
    if (const QString warning = otherUnitWarning(f); !warning.isEmpty())
        notes << warning;
    notes << gaugeDisagreements(f);
    for (const QString &note : notes)
        text += QStringLiteral("<br>• ") + html(note);
    m_details->setText(text);
}

EvaluationSettings StatisticsWindow::enteredSettings() const
{
    EvaluationSettings settings = m_settings;
    settings.rule = m_rule->currentData().toString();
    settings.nominal = m_nominal->text();
    settings.minimum = m_minimum->text();
    settings.maximum = m_maximum->text();
    settings.spotSize = m_spotSize->text();
    return settings;
}

void StatisticsWindow::saveSettings() { keepSettings(enteredSettings()); }

void StatisticsWindow::keepSettings(const EvaluationSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    if (const auto reason = saveEvaluationSettings(m_programFolder, m_settings); reason && !m_settingsFailureShown) {
        // said once: the evaluation itself works on
        m_settingsFailureShown = true;
        showMessage(isVisible() ? this : parentWidget(), QStringLiteral("KALVENTO"),
                    QStringLiteral("Die Regel, ihre Grenzen und die Angaben des Prüfberichts konnten nicht für das "
                                   "nächste Mal gespeichert werden.\n\nDatei: %1\nGrund: %2")
                        .arg(QDir::toNativeSeparators(evaluationSettingsToWrite(m_programFolder)), *reason));
    }
}

void StatisticsWindow::setCommandsEnabled(bool enabled)
{
    m_report->setEnabled(enabled);
    m_export->setEnabled(enabled);
}

void StatisticsWindow::makeReport()
{
    if (!m_report->isEnabled())
        return;
    refreshNow();
    saveSettings();
    const Evaluation evaluation = m_evaluation;
    Unit unit = Unit::None;
    for (const BlockResult &block : evaluation.blocks)
        if (block.figures.n > 0) {
            unit = block.figures.unit;
            break;
        }
    QWidget *owner = parentWidget() ? parentWidget() : this;
    ReportDialog dialog(m_settings.head, germanLimits(evaluation.limits, unit), isVisible() ? this : owner);
    const ReportDialog::Choice choice = dialog.ask();
    if (choice == ReportDialog::Choice::Cancel)
        return;
    const ReportHead head = dialog.head();
    EvaluationSettings settings = m_settings;
    for (ReportField field : kReportFields)
        if (reportFieldKept(field))
            settings.head[field] = head[field];
    keepSettings(settings);

    const ReportInput input{evaluation, m_list.entries(), head};
    if (choice == ReportDialog::Choice::Pdf) {
        m_reportFile.InitDir = documentsFolder(m_programFolder);
        const std::optional<QString> path = m_reportFile.ShowSave(owner);
        if (!path || path->isEmpty())
            return;
        if (const auto failure = writeReportPdf(*path, input))
            showMessage(owner, QStringLiteral("KALVENTO"),
                        QStringLiteral("Der Prüfbericht \"%1\" konnte nicht gespeichert werden:\n%2\n\n%3")
                            .arg(QDir::toNativeSeparators(*path), failure->reason, existingFileNote(*failure)));
        return;
    }
    // the window's print dialog: the printer chosen last stays chosen
    PrintDialog &print = PrintDialog::of(owner);
    if (!print.ShowPrinter(owner))
        return;
    QPrinter &printer = print.printer();
    if (!paintReport(printer, input)) {
        showMessage(owner, QStringLiteral("KALVENTO"),
                    QStringLiteral("Der Prüfbericht konnte%1 nicht gedruckt werden.").arg(printTarget(printer)));
    }
}

void StatisticsWindow::exportReadings()
{
    if (!m_export->isEnabled())
        return;
    refreshNow();
    saveSettings();
    // what the window shows, judged by the limits entered
    const Evaluation evaluation = m_evaluation;
    QWidget *owner = parentWidget() ? parentWidget() : this;
    kalvento::exportReadings(isVisible() ? this : owner, documentsFolder(m_programFolder),
                             [&] { return exportTable(m_list.entries(), evaluation); });
}

} // namespace kalvento
