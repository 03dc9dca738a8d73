/*
 * Translates between effect bits and what the property pages list and select, and holds the small
 * number rules beside that. The functions keep no state, so they can be called in any order.
 * effectTypeChoice and effectBitOfName walk the same bits upwards, so a listed name leads back to
 * its bit as long as both get the same map and no two names are equal.
 */
#include "PropertyRules.h"

#include "RoundToInt.h"

namespace Zel {

QMap<int, QString> selectableEffectNames()
{
    QMap<int, QString> names;
    names.insert(0x1, QString::fromUtf8("无效果"));
    names.insert(0x4, QString::fromUtf8("玻璃"));
    names.insert(0x10, QString::fromUtf8("不锈钢"));
    names.insert(0x20, QString::fromUtf8("陶瓷"));
    names.insert(0x80, QString::fromUtf8("透明"));
    names.insert(0x100, QString::fromUtf8("反射"));
    names.insert(0x8000, QString::fromUtf8("仿玻璃"));
    names.insert(0x10000, QString::fromUtf8("暗光效果"));
    return names;
}

EffectTypeChoice effectTypeChoice(const QMap<int, QString>& names, int flags)
{
    EffectTypeChoice choice;
    for (int i = 0; i <= 16; ++i) {
        const int bit = 1 << i;
        const QString name = names.value(bit);
        if (name.isEmpty())
            continue;
        choice.names << name;
        // Later hits overwrite earlier ones, so the highest bit wins: with the names above, flags
        // 0x24 first give index 1 for 0x4 and end with index 3 for 0x20.
        if (flags & bit)
            choice.index = choice.names.size() - 1;
    }
    return choice;
}

int effectBitOfName(const QMap<int, QString>& names, const QString& text)
{
    for (int i = 0; i <= 16; ++i) {
        const int bit = 1 << i;
        const QString name = names.value(bit);
        if (!name.isEmpty() && name == text)
            return bit;
    }
    return 0;
}

int bitIndex(int bit)
{
    for (int i = 0; i < 31; ++i)
        if (bit == (1 << i))
            return i;
    return -1;
}

int lightingModeOfFlags(int flags)
{
    if (flags & 0x2000)
        return 1;
    if (flags & 0x4000)
        return 2;
    return 0;
}

int lightingModeBit(int mode)
{
    return mode == 1 ? 0x2000 : (mode == 2 ? 0x4000 : 0x1000);
}

double pageValue(double value)
{
    return QString::asprintf("%.3f", value).toDouble();
}

// Scales to 16 bits and keeps the upper byte: 1.0 gives 65535 and then 255, 0.588 gives 38535 and
// then 150.
int colourTextureByte(float channel)
{
    return roundToInt(channel * 65535.0f) >> 8;
}

bool cameraValueAccepted(const QString& key, double value)
{
    if (key == QLatin1String("FOV") || key == QLatin1String("nearclip"))
        return value > 0.0;
    return true;
}

float blendOrDefault(bool present, float blend)
{
    const float b = present ? blend : 0.0f;
    return b > 1e-7f ? b : 0.2f;
}

} // namespace Zel
