#include "app/print_surface.h"

#include <QFontMetrics>
#include <QPainter>

namespace kalvento {

PrintSurface::PrintSurface(QWidget *parent) : QWidget(parent) {}

void PrintSurface::printLine(const QString &line)
{
    m_lines << line;
    const int height = fontMetrics().height();
    update(0, (m_lines.size() - 1) * height, width(), height);
}

int PrintSurface::printPosition() const { return m_lines.size() * fontMetrics().height(); }

void PrintSurface::paintEvent(QPaintEvent *)
{
    if (m_lines.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics = fontMetrics();
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        painter.drawText(0, int(i) * metrics.height() + metrics.ascent(), m_lines[i]);
}

} // namespace kalvento
