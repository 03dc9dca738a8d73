#include "ZelEffectPacing.h"

namespace ZelCore {

int EffectPacing::planarCounter = 0;
int EffectPacing::cubeFaceCounter = 0;
int EffectPacing::cubemapNumber = 0;
int EffectPacing::measureCounter = 0;

bool EffectPacing::planarTurn()
{
    planarCounter = (planarCounter + 1) % 3;
    return planarCounter == 2;
}

int EffectPacing::nextCubeFace()
{
    if (cubeFaceCounter == 6)
        cubeFaceCounter = 0;
    return cubeFaceCounter++;
}

int EffectPacing::nextCubemapNumber()
{
    return ++cubemapNumber;
}

bool EffectPacing::measureTurn()
{
    const int v = measureCounter % 10;
    if (v == 0) {
        measureCounter = 1;
        return true;
    }
    measureCounter = v + 1;
    return false;
}

} // namespace ZelCore
