#pragma once
// The main window's own surface: the controls sit on it, and text printed onto
// the window is drawn on it, beneath them, at the current print position.

#include <QStringList>
#include <QWidget>

namespace kalvento {

class PrintSurface : public QWidget {
    Q_OBJECT
public:
    explicit PrintSurface(QWidget *parent = nullptr);

    // Draws the line at the print position, which then moves down one line.
    // What was printed stays drawn for the life of the window.
    void printLine(const QString &line);

    const QStringList &printedLines() const { return m_lines; }
    // Top of the line printed next, in pixels from the top of the surface.
    int printPosition() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_lines;
};

} // namespace kalvento
