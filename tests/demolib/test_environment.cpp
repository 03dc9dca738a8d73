// One OGRE session (resource managers and an in-memory buffer manager, no
// render system) for the whole test program.
#include "DemoOgre.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class OgreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_session = std::make_unique<ZelDemo::OgreSession>(); }
    void TearDown() override { m_session.reset(); }

private:
    std::unique_ptr<ZelDemo::OgreSession> m_session;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OgreEnvironment);

} // namespace
