#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/CurrentProject.h"

namespace ZbTest {

// The current project is one per process: a test that changes it holds a guard, which makes
// the project that was current before it current again when it goes.
class CurrentProjectGuard
{
public:
   CurrentProjectGuard() : folder_(Zb::CurrentProject::getFolder()) {}
   ~CurrentProjectGuard() { Zb::CurrentProject::setFolder(folder_); }
   CurrentProjectGuard(const CurrentProjectGuard&) = delete;
   CurrentProjectGuard& operator=(const CurrentProjectGuard&) = delete;

private:
   LightweightString<wchar_t> folder_;
};

} // namespace ZbTest
