#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iCriticalSection.h"
#include "OS/iShaderEffect.h"

#include <map>
#include <string>

namespace Zb {
namespace FxResources {

// The effects resources: the shader effects shipped in the application's "Shaders" folder,
// compiled once on first use, and the critical section every user of the GPU effect
// resources holds while drawing with them (taken after a window's own lock and before its
// back buffer's).
class MEDIA_API Manager
{
public:
   // Recorded as "Zb::FxResources::Manager::startup" with "true" or "false".
   static void startup(bool flag);
   // The process's manager, made on the first call and never destroyed.
   static Manager* instance();

   // Recursive.
   Zb::Ptr<iCriticalSection> getCriticalSection() const { return lock_; }
   // The effect of that file name in the shaders folder, compiled on the first call (under
   // the manager's critical section); null, with a log line once, when it is missing or does
   // not compile. Any thread.
   Zb::Ptr<iShaderEffectBase> findEffect(const LightweightString<wchar_t>& name);

   Manager(const Manager&) = delete;
   Manager& operator=(const Manager&) = delete;

private:
   Manager();

   Zb::Ptr<iCriticalSection> lock_;
   // Failed names keep a null effect, so they are not compiled again.
   std::map<std::wstring, Zb::Ptr<iShaderEffectBase>> effects_;
};

} // namespace FxResources
} // namespace Zb
