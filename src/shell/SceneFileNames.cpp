/*
 * Narrows the platform's plain-name check: a control character or one of : * ? " < > | also
 * refuses the name.
 */
#include "SceneFileNames.h"

#include "PlainFileName.h"

namespace Zel {

bool isPortableFileName(const QString& name)
{
    if (!ZelPlatform::isPlainFileName(name.toStdString()))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || QStringLiteral(":*?\"<>|").contains(c))
            return false;
    }
    return true;
}

} // namespace Zel
