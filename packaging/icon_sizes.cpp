// Writes the window icon into a hicolor icon theme tree at the sizes desktops ask
// for: OUT/NxN/apps/kalvento.png. Whole multiples of the drawn size keep its
// pixels sharp; the other sizes are scaled smoothly.
#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_sizes ICON.png OUTDIR\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "icon_sizes: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const bool multiple = size % icon.width() == 0;
        const QImage scaled = icon.convertToFormat(QImage::Format_ARGB32)
                                  .scaled(size, size, Qt::IgnoreAspectRatio,
                                          multiple ? Qt::FastTransformation : Qt::SmoothTransformation);
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(folder) || !scaled.save(out.filePath(folder + QStringLiteral("/kalvento.png")), "PNG")) {
            std::fprintf(stderr, "icon_sizes: cannot write %s\n", qPrintable(out.filePath(folder)));
            return 1;
        }
    }
    return 0;
}
