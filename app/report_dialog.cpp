#include "app/report_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvento {

namespace {
ReportDialog::Answerer &answerer()
{
    static ReportDialog::Answerer a;
    return a;
}
} // namespace

void ReportDialog::setAnswerer(Answerer a) { answerer() = std::move(a); }

ReportDialog::ReportDialog(const ReportHead &head, const QString &ruleText, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportDialog"));
    setWindowTitle(QStringLiteral("Prüfbericht"));
    auto *form = new QFormLayout;
    for (ReportField field : kReportFields) {
        const QString caption = reportFieldCaption(field) + QLatin1Char(':');
        if (field == ReportField::Remark) {
            m_remark = new QPlainTextEdit(head[field], this);
            m_remark->setObjectName(reportFieldKey(field));
            m_remark->setTabChangesFocus(true);
            m_remark->setFixedHeight(m_remark->fontMetrics().lineSpacing() * 4 + 12);
            form->addRow(caption, m_remark);
            continue;
        }
        auto *line = new QLineEdit(head[field], this);
        line->setObjectName(reportFieldKey(field));
        line->setMinimumWidth(line->fontMetrics().averageCharWidth() * 40);
        if (field == ReportField::Date && head[field].trimmed().isEmpty())
            line->setText(todayText());
        m_lines[std::size_t(field)] = line;
        form->addRow(caption, line);
        if (field == ReportField::Probe) {
            auto *rule = new QLabel(ruleText, this);
            rule->setObjectName(QStringLiteral("rule"));
            rule->setWordWrap(true);
            rule->setToolTip(QStringLiteral("Die Regel und ihre Grenzen wählen Sie im Fenster „Statistik“."));
            form->addRow(QStringLiteral("Regel:"), rule);
        }
    }

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *pdf = buttons->addButton(QStringLiteral("Als PDF speichern..."), QDialogButtonBox::AcceptRole);
    pdf->setObjectName(QStringLiteral("pdf"));
    pdf->setDefault(true);
    QPushButton *print = buttons->addButton(QStringLiteral("Drucken..."), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("print"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(pdf, &QPushButton::clicked, this, [this] { m_choice = Choice::Pdf; accept(); });
    connect(print, &QPushButton::clicked, this, [this] { m_choice = Choice::Print; accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_choice = Choice::Cancel; reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

ReportHead ReportDialog::head() const
{
    ReportHead head;
    for (ReportField field : kReportFields)
        head[field] = field == ReportField::Remark ? m_remark->toPlainText() : m_lines[std::size_t(field)]->text();
    return head;
}

void ReportDialog::setField(ReportField field, const QString &text)
{
    if (field == ReportField::Remark)
        m_remark->setPlainText(text);
    else
        m_lines[std::size_t(field)]->setText(text);
}

ReportDialog::Choice ReportDialog::ask()
{
    if (answerer())
        return answerer()(*this);
    m_choice = Choice::Cancel;
    if (exec() != QDialog::Accepted)
        return Choice::Cancel;
    return m_choice;
}

} // namespace kalvento
