/*
 * Flattens the chosen modules' components into one list, then steps through it by index. The typed
 * iterator filters that same walk, so next and nextComponent advance one shared position.
 */
#include "outside/plugins/ZbPluginManagerIter.h"

#include "outside/plugins/ZbDeviceDriverManager.h"

void ZbPluginManagerIter::init(ZbDeviceDriverManager* manager, bool enabledOnly, PluginCategory category)
{
   components_.clear();
   next_ = 0;
   if (!manager)
      return;
   for (ZbPluginBase* plugin : manager->getPlugins()) {
      if (enabledOnly && !plugin->isEnabled())
         continue;
      if (category != 0 && plugin->getCategory() != category)
         continue;
      for (ZbComponentBase* component : plugin->getComponents())
         components_.push_back(component);
   }
}

ZbComponentBase* ZbPluginManagerIter::nextComponent()
{
   return next_ < components_.size() ? components_[next_++] : nullptr;
}

void ZbDeviceDriverManagerIter::init(ZbResourceType type)
{
   // Sets the filter only: the base init must be called as well to fill the list and rewind it.
   type_ = type;
}

ZbResourceTypeBase* ZbDeviceDriverManagerIter::next()
{
   while (ZbComponentBase* component = nextComponent()) {
      // Components that are not resources give null here and are skipped, even for kAllResources.
      auto* resource = dynamic_cast<ZbResourceTypeBase*>(component);
      if (resource && (type_ == kAllResources || resource->getResourceType() == type_))
         return resource;
   }
   return nullptr;
}
