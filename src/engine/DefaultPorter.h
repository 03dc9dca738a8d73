// The engine's call-back object for programs without the editor's window
// (the stand-alone viewer, tools): the render window gets the answers of a
// fresh settings file (no anti-aliasing, no vertical sync), and the calls
// meant for the editor's panels do nothing.
#pragma once

#include "Poterlistener.h"

namespace ZelCore {

class DefaultPorter : public Poterlistener
{
public:
    void showToolWindows(std::string) override {}
    void noOperation() override {}
    void attachLog() override {}
    void deleteFile(std::string) override {}
    void setRenderOptions(Ogre::ConfigOptionMap) override {}
    std::string getFSAA() override { return "0"; }
    std::string getVsync() override { return "false"; }
    std::string getVsyncInterval() override { return "1"; }
    void deletePlan() override {}
};

} // namespace ZelCore
