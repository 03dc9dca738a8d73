// The program speaks Chinese throughout: Qt's own dialogs and buttons (Yes,
// No, Open, Find Directory) through Qt's Chinese translations, and the
// embedded browser (its form messages, its error texts) through the Chinese
// locale. The program's own texts are written in Chinese, but for the few
// its code keeps in English, which ProgramTranslator gives in Chinese.
#pragma once

#include <QString>

class QCoreApplication;

namespace Zel {

// Installs the program's own translator and Qt's Chinese translations
// (qtbase_zh_CN.qm from Qt's translations folder) on `app` and gives the browser the Chinese locale. Called once,
// right after the application is made and before the first web page. Returns
// what could not be done (empty when all went well), for the log.
QString speakChinese(QCoreApplication& app);

} // namespace Zel
