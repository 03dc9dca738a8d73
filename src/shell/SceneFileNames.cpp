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

bool isSceneFileName(const QString& name)
{
    return !houseSceneExtension(name).isEmpty();
}

QString houseSceneExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString suffix = name.mid(dot + 1);
    for (const char* known : {"osm", "scene"})
        if (suffix.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1Char('.') + QLatin1String(known);
    return QString();
}

} // namespace Zel
