#pragma once
// "Statistik": a window of its own beside the main window. A row per block with
// its figures and verdict, the rule and its limits to enter, the verdict of the
// list in words and colour, and the chart of the selected block. It follows the
// list: a transfer, an open or a new limit shows the new figures at once.

#include "app/evaluation_settings.h"
#include "evaluation/evaluation.h"
#include "ui/file_dialog.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kalvento {

class DataListModel;
class BlockTableModel;
class ChartView;

class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    // list: the main window's entries; the limits and report fields entered are
    // kept in the program folder's settings (see evaluation_settings.h).
    StatisticsWindow(const DataListModel &list, QString programFolder, QWidget *mainWindow);
    ~StatisticsWindow() override;

    // Shows the window beside mainWindow (the first time) and raises it.
    void showBeside(QWidget *mainWindow);

    // What is shown: the evaluation of the list under the limits entered.
    const evaluation::Evaluation &evaluation() const { return m_evaluation; }
    // The limits as entered; a text that is no number leaves its limit out and is
    // named in limitsProblem().
    evaluation::RuleLimits limits() const;
    QString limitsProblem() const;
    // The block whose chart is shown (its index in evaluation().blocks), -1 for none.
    int selectedBlock() const;
    void selectBlock(int index);

    // The report, the export and their commands are locked while a transfer runs.
    void setCommandsEnabled(bool enabled);

    // "Prüfbericht...": asks for the head, then saves the report as PDF or prints it.
    void makeReport();
    // "Messwerte exportieren...": the readings and the figures shown, as .xlsx or CSV.
    void exportReadings();

    // Evaluates the list now (otherwise it follows at the next turn of the event loop).
    void refreshNow();

signals:
    void refreshed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Entered {
        evaluation::RuleLimits limits;
        QString problem; // German; empty when the limits can be judged by
    };
    Entered entered() const;
    void scheduleRefresh();
    void judgeAgain();
    void showEvaluation();
    void showSelectedBlock();
    void ruleChosen();
    void saveSettings();
    void keepSettings(const EvaluationSettings &settings);
    EvaluationSettings enteredSettings() const;

    const DataListModel &m_list;
    QString m_programFolder;
    EvaluationSettings m_settings;
    bool m_settingsFailureShown = false;

    QList<evaluation::Block> m_blocks;
    evaluation::Evaluation m_evaluation;
    bool m_stale = true;
    QTimer m_refresh;
    QElapsedTimer m_lastRefresh;
    qint64 m_refreshCostMs = 0;
    bool m_placed = false;

    QComboBox *m_rule = nullptr;
    QLineEdit *m_nominal = nullptr;
    QLineEdit *m_minimum = nullptr;
    QLineEdit *m_maximum = nullptr;
    QLineEdit *m_spotSize = nullptr;
    QList<QWidget *> m_limitLabels;
    QLabel *m_unit = nullptr;
    QLabel *m_problem = nullptr;
    QLabel *m_verdict = nullptr;
    QLabel *m_reasons = nullptr;
    QTableView *m_table = nullptr;
    BlockTableModel *m_model = nullptr;
    QLabel *m_details = nullptr;
    ChartView *m_chart = nullptr;
    QPushButton *m_report = nullptr;
    QPushButton *m_export = nullptr;

    CommonFileDialog m_reportFile;
};

} // namespace kalvento
