#pragma once

#include <utility>

namespace ZbTest {

// Puts back what a test changed in the process (a mode, a setting, a global) when the guard
// goes, however the test ends: a failed assertion returns from the test body early, and the
// tests that come after it in a whole run of the program find things as they were. For a
// change the test makes for its own needs; a reset that is itself what a test checks stays
// in the test's body.
//
//    ProjectSpacesManager::setNetworkMode(true);
//    const ZbTest::OnExit networkModeOff([] { ProjectSpacesManager::setNetworkMode(false); });
template <class PutBack>
class OnExit
{
public:
   explicit OnExit(PutBack putBack) : putBack_(std::move(putBack)) {}
   ~OnExit() { putBack_(); }
   OnExit(const OnExit&) = delete;
   OnExit& operator=(const OnExit&) = delete;

private:
   PutBack putBack_;
};

} // namespace ZbTest
