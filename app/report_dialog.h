#pragma once
// "Prüfbericht": the head of an inspection report, filled in by the user, and
// whether the report is saved as a PDF or printed.

#include "reports/inspection_report.h"

#include <QDialog>
#include <array>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace kalvento {

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Cancel, Pdf, Print };

    // head: the fields as remembered (an empty date shows today's); ruleText: the
    // rule and its limits as the report will name them.
    ReportDialog(const ReportHead &head, const QString &ruleText, QWidget *parent = nullptr);

    ReportHead head() const;
    void setField(ReportField field, const QString &text);

    // Shows the dialog and waits; what the user chose.
    Choice ask();

    // Tests answer the dialog instead of a person: the answerer may fill in the
    // fields and returns the choice.
    using Answerer = std::function<Choice(ReportDialog &)>;
    static void setAnswerer(Answerer answerer);

private:
    std::array<QLineEdit *, kReportFieldCount> m_lines{};
    QPlainTextEdit *m_remark = nullptr;
    Choice m_choice = Choice::Cancel;
};

} // namespace kalvento
