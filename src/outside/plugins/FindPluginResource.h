#pragma once

#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/plugins/ZbPluginManagerIter.h"

#include <vector>

// The first loaded resource of type (in the plug-in manager's order) that is a T, skipping
// resources of another id when id is not 0; null when there is none.
template <class T>
T* findPluginResource(ZbResourceType type, unsigned id)
{
   ZbDeviceDriverManagerIter iter;
   iter.init(ZbDeviceDriverManager::theDeviceDriverManager(), true, 0);
   iter.init(type);
   while (ZbResourceTypeBase* resource = iter.next()) {
      if (id != 0 && id != resource->getID())
         continue;
      if (T* found = dynamic_cast<T*>(resource))
         return found;
   }
   return nullptr;
}

// Appends to out, in the manager's order, every loaded resource of type that is a T.
template <class T>
void findPluginResources(std::vector<T*>& out, ZbResourceType type)
{
   ZbDeviceDriverManagerIter iter;
   iter.init(ZbDeviceDriverManager::theDeviceDriverManager(), true, 0);
   iter.init(type);
   while (ZbResourceTypeBase* resource = iter.next())
      if (T* found = dynamic_cast<T*>(resource))
         out.push_back(found);
}
