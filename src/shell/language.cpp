#include "shell/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace huji {

void installChineseTranslations() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    static QTranslator qtTexts;
    // Without the translations package Qt's dialogs simply stay in English.
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
}

}  // namespace huji
