// Open and save of a large ".mes" (1,000,000 lines, 20 MB) through the commands
// themselves, a large list in a view, and line-by-line appends; beside them the
// time `cat` takes to copy the same file. First of all, one entry of 100 MB (a
// file with no line end) opened into a shown list: time and peak memory.

#include "app/entry_list_view.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "core/file_write.h"
#include "core/uchtest.h"
#include "documents/data_list_model.h"
#include "documents/document_commands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace kalvento;

namespace {

class BenchHost : public DocumentHost {
public:
    explicit BenchHost(QString folder) : m_folder(std::move(folder)) {}
    QWidget *hostWindow() override { return nullptr; }
    DataListModel &dataList() override { return list; }
    CommonFileDialog &fileDialog() override { return dialog; }
    Uchtest &shared() override { return uchtest; }
    QString hostProgramFolder() const override { return m_folder; }
    void setListVisible(bool) override {}
    void clearListSelection() override {}
    void setClipboardButtonVisible(bool) override {}

    DataListModel list;
    CommonFileDialog dialog;
    Uchtest uchtest;

private:
    QString m_folder;
};

struct Timing {
    double first = 0; // the first run, with memory still to be fetched from the system
    double best = 0;  // the best run: the figure least disturbed by other work on the machine
};

Timing timeMs(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    Timing timing{0, 1e18};
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        const double ms = t.nsecsElapsed() / 1e6;
        if (i == 0)
            timing.first = ms;
        timing.best = std::min(timing.best, ms);
    }
    return timing;
}

// 1,000,000 lines of 18 bytes and CR LF, as a gauge would send them, then CR LF.
QByteArray bigMesFile()
{
    const int lines = 1'000'000;
    QByteArray bytes(qsizetype(lines) * 20 + 2, Qt::Uninitialized);
    char *out = bytes.data();
    for (int i = 0; i < lines; ++i) {
        std::snprintf(out, 21, "%07d  %4d.%d \xb5m\r\n", i + 1, int(100 + (qint64(i) * 7919) % 900), i % 10);
        out += 20;
    }
    out[0] = '\r';
    out[1] = '\n';
    return bytes;
}

// The most memory the process has held so far, in MB.
double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A 100 MB file of one line: no CR anywhere. Written in pieces, so that making it
// raises no peak of its own.
bool writeOneHugeEntry(const QString &path, qsizetype size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece;
    for (int i = 0; piece.size() < 1 << 20; ++i)
        piece += QByteArray::number(100 + i % 900) + ".5 \xb5m\t";
    piece.truncate(1 << 20);
    for (qsizetype written = 0; written < size; written += piece.size())
        if (file.write(piece.constData(), std::min(piece.size(), size - written)) < 0)
            return false;
    return true;
}

// Opens it through the command into a list shown as the window shows it, drawn.
void benchOneHugeEntry(const QString &folder)
{
    const QString path = folder + QStringLiteral("/eine_zeile.mes");
    const qsizetype size = 100 * 1000 * 1000;
    if (!writeOneHugeEntry(path, size)) {
        std::fprintf(stderr, "one huge entry: the file could not be written\n");
        return;
    }
    BenchHost host(folder);
    EntryListView view;
    view.resize(351, 452);
    view.setModel(&host.list);
    view.show();
    QCoreApplication::processEvents();
    const double before = peakMb();

    CommonFileDialog::setAnswerer([&](CommonFileDialog::Mode, const CommonFileDialog &) { return std::optional(path); });
    QElapsedTimer t;
    t.start();
    openList(host);
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%-44s %8.1f ms  peak %.0f MB (%.0f MB before)\n", "open of one 100 MB entry, shown", ms, peakMb(),
                before);
    if (host.list.count() != 1 || host.list.lines().constFirst().size() != size)
        std::fprintf(stderr, "one huge entry: the entry is not whole\n");
    CommonFileDialog::setAnswerer({});
    QFile::remove(path);
}

void report(const char *what, Timing ms, double catMs)
{
    std::printf("%-44s %8.1f ms  (%5.1f x cat; first run %.1f ms)\n", what, ms.best, ms.best / catMs, ms.first);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // First, while the process is still small: its peak is this case's own.
    benchOneHugeEntry(dir.path());

    const QString source = dir.filePath(QStringLiteral("gross.mes"));
    const QString copy = dir.filePath(QStringLiteral("kopie.mes"));
    const QString saved = dir.filePath(QStringLiteral("gespeichert.mes"));
    const QByteArray bytes = bigMesFile();
    if (writeWholeFile(source, bytes))
        return 1;
    std::printf("file: %lld bytes, 1000000 lines\n", static_cast<long long>(bytes.size()));

    const int runs = 5;
    const double catMs = timeMs(runs, [&] { QFile::remove(copy); }, [&] {
        QProcess cat;
        cat.setStandardOutputFile(copy);
        cat.start(QStringLiteral("cat"), {source});
        cat.waitForFinished(-1);
    }).best;
    std::printf("%-44s %8.1f ms\n", "cat (copy of the same file)", catMs);

    setMessageSink([](const ShownMessage &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });
    BenchHost host(dir.path());
    std::optional<QString> answer;
    CommonFileDialog::setAnswerer([&](CommonFileDialog::Mode, const CommonFileDialog &) { return answer; });

    answer = source;
    const Timing openMs = timeMs(runs, [&] { host.list.clear(); }, [&] { openList(host); });
    report("open (read + parse + model)", openMs, catMs);
    if (host.list.count() != 1'000'000)
        std::fprintf(stderr, "open: %lld entries\n", static_cast<long long>(host.list.count()));

    answer = saved;
    const Timing saveMs = timeMs(runs, [&] { QFile::remove(saved); }, [&] { saveList(host); });
    report("save (text of the list + write)", saveMs, catMs);
    QByteArray back;
    readWholeFile(saved, back);
    if (back != bytes)
        std::fprintf(stderr, "save: the file differs from the one opened\n");

    // The list as the window shows it.
    EntryListView view;
    view.resize(600, 400);
    DataListModel shown;
    view.setModel(&shown);
    view.show();
    QCoreApplication::processEvents();
    const Timing loadMs = timeMs(runs, [&] { shown.clear(); QCoreApplication::processEvents(); }, [&] {
        shown.setEntries(host.list.entries());
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    });
    report("1,000,000 entries into a shown view", loadMs, catMs);
    const Timing scrollMs = timeMs(runs, [&] { view.scrollToTop(); QCoreApplication::processEvents(); }, [&] {
        view.scrollToBottom();
        view.viewport()->repaint();
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
        view.viewport()->repaint();
    });
    report("scroll to the end and the middle, repainted", scrollMs, catMs);

    // A transfer appends line by line and services events between polls.
    for (const int start : {0, 100'000, 1'000'000}) {
        shown.setLines(host.list.lines().mid(0, start));
        QCoreApplication::processEvents();
        const int appends = 200;
        const double appendMs = timeMs(1, [] {}, [&] {
            for (int i = 0; i < appends; ++i) {
                shown.append("0000001  123.4 \xb5m");
                QCoreApplication::processEvents();
            }
        }).best;
        std::printf("append to a shown list of %7d %15.4f ms per line (events after each)\n", start, appendMs / appends);
    }
    return 0;
}
