// Every test program and benchmark runs in a home of its own. Before main
// runs, HOME and the XDG data, configuration, state and cache folders point
// into a fresh folder made for this run (below TMPDIR, else /tmp) and
// removed when the program ends. What the program keeps for its user - the
// remembered logins, the web pages' profile and cache, QSettings, the
// caches of the libraries below - goes there and never into the folders of
// whoever runs the tests, whether the program runs under ctest,
// scripts/test.sh or on its own. The processes a test starts inherit it.
//
// Every executable of tests/ and bench/ links the object library
// zel_test_home (zel_add_gtest and zel_add_benchmark do it); the layering
// test checks that none is left out. A test may still point one of these
// variables elsewhere for a while; it then points it back.
#pragma once

#include <string>

namespace zeltest {

// The folder this program was given as its home.
const std::string& testHome();

} // namespace zeltest
