#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDLL.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/iTaskLog.h"

#include <vector>

class ZbPluginBase;

// The plug-in manager: loads the plug-in modules ("*.zbd") of a folder and keeps them, in
// load order, until closedown. Its iterators (ZbPluginManagerIter.h) walk the modules'
// components. Thread-safe; module code runs on the thread that loads or unloads.
class PLUGINS_API ZbDeviceDriverManager
{
public:
   // The one manager of the process, made on first use and never destroyed.
   static ZbDeviceDriverManager* theDeviceDriverManager();

   // Loads every module of folder that is not loaded yet, in name order: opens it (through
   // the OS layer's file manager), takes its module object from its zbPluginInstance entry
   // and, unless the object says it is loaded already, calls postLoadInitialization. A file
   // that is no module, or has no entry or no object, is left closed; each such failure is
   // a line to the OS log and a warning to log (which may be null).
   static void initialiseDeviceDriverManager(const LightweightString<wchar_t>& folder, const Zb::Ptr<iTaskLog>& log);

   // Unloads every module, the last loaded first: preUnloadDeinitialization, then the module
   // is closed, which destroys its module object.
   void closedown();

   // Brings back the video output the user chose last. Recorded in the journal only
   // ("ZbDeviceDriverManager::restorePrefOutput").
   static void restorePrefOutput();

   // The module objects, in load order, after the built-in ones.
   std::vector<ZbPluginBase*> getPlugins() const;

   // The editor's own resources come in module objects of its own, listed before every
   // loaded module until removed; the caller keeps the object alive and owns it.
   void addBuiltIn(ZbPluginBase* plugin);
   void removeBuiltIn(ZbPluginBase* plugin);

   ZbDeviceDriverManager(const ZbDeviceDriverManager&) = delete;
   ZbDeviceDriverManager& operator=(const ZbDeviceDriverManager&) = delete;

private:
   struct Module
   {
      LightweightString<wchar_t> path;
      Zb::Ptr<iDLL> library;
      ZbPluginBase* plugin;
   };

   ZbDeviceDriverManager() = default;
   ~ZbDeviceDriverManager() = default;

   void load(const LightweightString<wchar_t>& path, const Zb::Ptr<iTaskLog>& log);
   bool isLoaded(const LightweightString<wchar_t>& path) const;

   // Held through a whole initialisation, so that two never load one module twice.
   CriticalSection loadLock_;
   // Guards modules_.
   mutable CriticalSection lock_;
   std::vector<Module> modules_;
   std::vector<ZbPluginBase*> builtIns_;
};
