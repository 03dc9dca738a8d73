// The property panel's rules that need no window: the names of the
// selectable surface effects, which entry a material's effect bits select,
// the lighting mode of the bits, how page values are rounded, and the
// values the camera page refuses.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace Zel {

// The surface effects the panel offers, keyed by their effect bit.
QMap<int, QString> selectableEffectNames();

// The effect-type list of the object page: the named bits from 1 << 0 to
// 1 << 16 in ascending order, and the position of the highest named bit
// the flags hold (0 when they hold none).
struct EffectTypeChoice {
    QStringList names;
    int index = 0;
};
EffectTypeChoice effectTypeChoice(const QMap<int, QString>& names, int flags);

// The first bit from 1 << 0 to 1 << 16 whose name is `text`; 0 when none.
int effectBitOfName(const QMap<int, QString>& names, const QString& text);
// The index of a single bit (0x1 -> 0, 0x100 -> 8); -1 for 0.
int bitIndex(int bit);

// Lighting mode shown for the flags: 1 with 0x2000, else 2 with 0x4000, else 0.
int lightingModeOfFlags(int flags);
// The lighting-mode bit for a chosen mode: 0x2000, 0x4000, else 0x1000.
int lightingModeBit(int mode);

// A value as the page shows it: formatted "%.3f" and read back.
double pageValue(double value);

// One colour channel (0..1) as the byte handed to a colour texture.
int colourTextureByte(float channel);

// Whether the camera page takes a value for a key: a field of view or a
// near clip of 0 (or below) is refused.
bool cameraValueAccepted(const QString& key, double value);

// The blend an effect gets when none is set: 0.2 for a blend not above 1e-7.
float blendOrDefault(bool present, float blend);

} // namespace Zel
