#include "core/german_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kalvento {

void speakGerman()
{
    static bool done = false;
    if (done || !QCoreApplication::instance())
        return;
    done = true;
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *module : {"qtbase", "qtserialport"}) {
        auto *texts = new QTranslator(QCoreApplication::instance());
        if (texts->load(german, QString::fromLatin1(module), QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(texts);
        else
            delete texts;
    }
}

} // namespace kalvento
