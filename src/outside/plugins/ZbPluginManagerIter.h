#pragma once

#include "OS/ZbExport.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"

#include <cstddef>
#include <vector>

class ZbDeviceDriverManager;

// Walks the components of the plug-in manager's modules, module by module in load order and
// each module's components in its list's order. init takes a snapshot: modules loaded later
// are not seen, and no module may be unloaded while the walk goes on.
class PLUGINS_API ZbPluginManagerIter
{
public:
   ZbPluginManagerIter() = default;
   virtual ~ZbPluginManagerIter() = default;

   // enabledOnly passes over modules whose enabled flag is clear; category 0 takes modules
   // of every category. A null manager gives an empty walk.
   void init(ZbDeviceDriverManager* manager, bool enabledOnly, PluginCategory category);

   // The next component, null after the last.
   ZbComponentBase* nextComponent();

private:
   std::vector<ZbComponentBase*> components_;
   size_t next_ = 0;
};

// The walk restricted to resources (ZbResourceTypeBase components) of one resource type;
// the type kAllResources takes resources of every type.
class PLUGINS_API ZbDeviceDriverManagerIter : public ZbPluginManagerIter
{
public:
   static constexpr ZbResourceType kAllResources = 1000;

   using ZbPluginManagerIter::init;
   void init(ZbResourceType type);

   // The next resource of the type, null after the last.
   ZbResourceTypeBase* next();

private:
   ZbResourceType type_ = kAllResources;
};
