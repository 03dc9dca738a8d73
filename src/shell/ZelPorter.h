// The shell's side of the engine's call-back interface.
#pragma once

#include "Poterlistener.h"

namespace Zel {

class ZelPorter : public ZelCore::Poterlistener
{
public:
    ZelPorter() = default;
    void showToolWindows(std::string name) override;
    void noOperation() override;
    void attachLog() override;
    void deleteFile(std::string path) override;
    void setRenderOptions(Ogre::ConfigOptionMap options) override;
    std::string getFSAA() override;
    std::string getVsync() override;
    std::string getVsyncInterval() override;
    void deletePlan() override;
};

} // namespace Zel
