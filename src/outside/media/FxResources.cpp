/*
 * Compiles shader effects by file name on first request and hands out the cached result
 * afterwards. One critical section, created with the manager, guards the cache and is also the one
 * lent to callers.
 */
#include "outside/media/FxResources.h"

#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iThreadManager.h"
#include "OS/iUtils.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"

namespace Zb {
namespace FxResources {

void Manager::startup(bool flag)
{
   Journal::record("Zb::FxResources::Manager::startup", {flag ? "true" : "false"});
}

Manager* Manager::instance()
{
   static Manager* const manager = new Manager;
   return manager;
}

// The thread manager must be available before the first call to instance(), which runs this
// constructor.
Manager::Manager() : lock_(OS()->threadMgr()->createCriticalSection(0))
{
}

Zb::Ptr<iShaderEffectBase> Manager::findEffect(const LightweightString<wchar_t>& name)
{
   // Held through the compilation too, so two threads asking for the same new name compile it once
   // and the second finds the entry.
   CriticalSectionLock hold(lock_);
   const std::wstring key(name.c_str(), name.size());
   const auto found = effects_.find(key);
   if (found != effects_.end())
      return found->second;
   const LightweightString<wchar_t> path =
      OS()->shell()->getFolderLocation(iShell::eResources) + LightweightString<wchar_t>(L"Shaders/") + name;
   Zb::Ptr<iShaderEffectBase> effect = OS()->mediaServices()->createShaderEffect(path, {});
   if (!effect)
      Log("Zb::FxResources::Manager::findEffect() : %s cannot be compiled\n", OS()->utils()->toUTF8(name).c_str());
   // Stored even when null, which is what keeps a failed name from being compiled and logged
   // again.
   effects_[key] = effect;
   return effect;
}

} // namespace FxResources
} // namespace Zb
