#include "SceneFileNames.h"

namespace Zel {

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.toUtf8().size() > 255)
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return false;
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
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
