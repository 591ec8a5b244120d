/*
 * Loads plug-in modules from a folder and hands out their module objects. Two locks split the
 * work: loadLock_ serialises whole initialisation runs, while lock_ covers only short accesses to
 * the lists, so module code does not run under lock_. A module enters modules_ only after its
 * start-up has finished; closedown first empties that list, then shuts the modules down in
 * reverse.
 */
#include "outside/plugins/ZbDeviceDriverManager.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cstdio>

namespace {

void report(const Zb::Ptr<iTaskLog>& log, const LightweightString<wchar_t>& path, const char* problem)
{
   // A long path cuts the OS log line at 1199 bytes, since snprintf stays within the buffer; the
   // task log gets the full path.
   const LightweightString<char> utf8 = toUTF8(path);
   char line[1200];
   snprintf(line, sizeof line, "ZbDeviceDriverManager::initialiseDeviceDriverManager() : %s : %s\n", utf8.c_str(),
            problem);
   OS()->utils()->log(line, nullptr);
   if (log)
      log->write(fromUTF8(LightweightString<char>(problem)) + L" : " + path, iTaskLog::eWarning);
}

} // namespace

ZbDeviceDriverManager* ZbDeviceDriverManager::theDeviceDriverManager()
{
   // Never destroyed: module objects and components may be reached until the process ends.
   static ZbDeviceDriverManager* const manager = new ZbDeviceDriverManager();
   return manager;
}

void ZbDeviceDriverManager::initialiseDeviceDriverManager(const LightweightString<wchar_t>& folder,
                                                          const Zb::Ptr<iTaskLog>& log)
{
   Journal::record("ZbDeviceDriverManager::initialiseDeviceDriverManager", {toUTF8(folder).c_str()});
   LightweightString<wchar_t> prefix = folder;
   if (!prefix.empty() && !prefix.endsWith(L"/"))
      prefix += L"/";
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(prefix + L"*.zbd", items, true, false);
   // Sorted so that the load order, and with it the order getPlugins gives, does not depend on how
   // the directory is listed.
   std::sort(items.begin(), items.end(), [](const iFileManager::DirectoryItem& a, const iFileManager::DirectoryItem& b) {
      return a.name < b.name;
   });

   ZbDeviceDriverManager* manager = theDeviceDriverManager();
   CriticalSectionScope loading(manager->loadLock_);
   for (const iFileManager::DirectoryItem& item : items) {
      const LightweightString<wchar_t> path = prefix + item.name;
      if (!manager->isLoaded(path))
         manager->load(path, log);
   }
}

void ZbDeviceDriverManager::load(const LightweightString<wchar_t>& path, const Zb::Ptr<iTaskLog>& log)
{
   Zb::Ptr<iDLL> library = OS()->fileMgr()->openDLL(path);
   if (!library || !library->valid()) {
      report(log, path, "cannot be loaded");
      return;
   }
   auto entry = reinterpret_cast<ZbPluginInstanceFunction>(library->getFunction("zbPluginInstance"));
   if (!entry) {
      report(log, path, "has no zbPluginInstance");
      return;
   }
   ZbPluginBase* plugin = nullptr;
   // The result tells only whether the module is initialised already. Failure is judged by the
   // pointer, which starts null so that an entry that sets nothing is caught.
   const bool loaded = entry(&plugin);
   if (!plugin) {
      report(log, path, "gives no module object");
      return;
   }
   if (!loaded)
      plugin->postLoadInitialization();

   CriticalSectionScope hold(lock_);
   modules_.push_back(Module{path, library, plugin});
}

bool ZbDeviceDriverManager::isLoaded(const LightweightString<wchar_t>& path) const
{
   CriticalSectionScope hold(lock_);
   return std::any_of(modules_.begin(), modules_.end(), [&](const Module& module) { return module.path == path; });
}

void ZbDeviceDriverManager::closedown()
{
   // Module code runs without the lock, so that it may use the manager from any thread.
   std::vector<Module> modules;
   {
      CriticalSectionScope hold(lock_);
      // Once swapped out, the modules are no longer listed by getPlugins, and a second closedown
      // finds nothing to unload.
      modules.swap(modules_);
   }
   while (!modules.empty()) {
      // With A, B and C loaded in that order, C goes first. Its module object must not be used
      // after pop_back, as the library may close there.
      modules.back().plugin->preUnloadDeinitialization();
      modules.pop_back(); // the last reference to the library closes it
   }
}

std::vector<ZbPluginBase*> ZbDeviceDriverManager::getPlugins() const
{
   CriticalSectionScope hold(lock_);
   // The caller gets a copy of the pointers, which does not keep a library open: those of loaded
   // modules must not be used past closedown.
   std::vector<ZbPluginBase*> plugins = builtIns_;
   for (const Module& module : modules_)
      plugins.push_back(module.plugin);
   return plugins;
}

void ZbDeviceDriverManager::addBuiltIn(ZbPluginBase* plugin)
{
   CriticalSectionScope hold(lock_);
   // Null and an object already listed are passed over, so one removeBuiltIn undoes repeated adds.
   if (plugin && std::find(builtIns_.begin(), builtIns_.end(), plugin) == builtIns_.end())
      builtIns_.push_back(plugin);
}

void ZbDeviceDriverManager::removeBuiltIn(ZbPluginBase* plugin)
{
   CriticalSectionScope hold(lock_);
   builtIns_.erase(std::remove(builtIns_.begin(), builtIns_.end(), plugin), builtIns_.end());
}

void ZbDeviceDriverManager::restorePrefOutput()
{
   Journal::record("ZbDeviceDriverManager::restorePrefOutput");
}
