#include "ChineseLanguage.h"

#include "ProgramTranslator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Zel {

QString speakChinese(QCoreApplication& app)
{
    QString missing;
    // The program's own words kept in English in its code.
    app.installTranslator(new ProgramTranslator(&app));
    // Qt's own words: the standard buttons, the file and colour dialogs.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        app.installTranslator(translator);
    } else {
        delete translator;
        missing = QStringLiteral("Qt's Chinese translations (qtbase_zh_CN.qm) are not in %1: Qt's dialogs speak English")
                      .arg(folder);
    }
    // The browser takes its locale from its command line when one is given
    // (read when the first page is made): its own texts ("Please fill out
    // this field.") and the languages it asks pages for are Chinese.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--lang=")) {
        flags += flags.isEmpty() ? "--lang=zh-CN" : " --lang=zh-CN";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    return missing;
}

} // namespace Zel
