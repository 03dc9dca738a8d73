# Sourced by the scripts that run tests: the environment every test run
# shares. Usage: source scripts/test-env.sh BUILD_DIR
# Every test program and benchmark makes a home of its own before its main
# runs (tests/support/TestHome.h). What else a run starts (the scripts'
# own tools) keeps its settings and caches in a home below the build
# folder, emptied at every run, and Mesa's cache of compiled GPU programs,
# which the test programs share, lives there too: a run starts from the same
# state whatever the last one left, and never writes the developer's own
# settings (the window's remembered folders, recent files, web cache).
TEST_HOME="$(cd "$1" && pwd)/test-home"
rm -rf "$TEST_HOME"
mkdir -p "$TEST_HOME/config" "$TEST_HOME/data" "$TEST_HOME/cache"
export XDG_CONFIG_HOME="$TEST_HOME/config"
export XDG_DATA_HOME="$TEST_HOME/data"
export XDG_CACHE_HOME="$TEST_HOME/cache"
# Chromium's sandbox cannot run as root; software rendering needs no GPU.
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
export LIBGL_ALWAYS_SOFTWARE=1
# A 3D test that cannot start OGRE fails here, whatever the developer set.
unset ZEL_TEST_ALLOW_OGRE_SKIP
