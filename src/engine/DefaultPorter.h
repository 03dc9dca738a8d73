// The engine's call-back object for programs without the editor's window
// (the stand-alone viewer, tools): the render window gets the answers of a
// fresh settings file (no anti-aliasing, no vertical sync), and the render
// system's options go nowhere.
#pragma once

#include "Poterlistener.h"

namespace ZelCore {

class DefaultPorter : public Poterlistener
{
public:
    void setRenderOptions(Ogre::ConfigOptionMap) override {}
    std::string getFSAA() override { return "0"; }
    std::string getVsync() override { return "false"; }
    std::string getVsyncInterval() override { return "1"; }
};

} // namespace ZelCore
