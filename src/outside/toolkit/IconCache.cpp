/*
 * Resolves icon paths and keeps loaded icon images in a map shared by the whole process. A mutex
 * guards the map but is not held while an image loads, so a slow file doesn't block other lookups.
 */
#include "outside/toolkit/IconCache.h"

#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"
#include "outside/toolkit/ToolkitSettings.h"
#include "outside/utility/GlobalConfig.h"

LightweightString<wchar_t> getIconsDirectory()
{
   return getIconPath(LightweightString<wchar_t>(L""));
}

LightweightString<wchar_t> getIconPath(const LightweightString<wchar_t>& name)
{
   const LightweightString<char> folder = config_string(ToolkitSettings::kIconFolder);
   // The folder and name are joined as they are, so a configured folder must bring its own
   // trailing separator.
   if (!folder.empty())
      return OS()->utils()->fromUTF8(folder.c_str(), int(folder.size())) + name;
   return OS()->shell()->getFolderLocation(iShell::eResources) + name;
}

IconCache* IconCache::instance()
{
   // Process-lifetime: images may be asked for until the very end.
   static IconCache* cache = new IconCache;
   return cache;
}

Zb::Ptr<iHostImage> IconCache::getIcon(const LightweightString<wchar_t>& path, int state)
{
   const std::pair<std::wstring, int> key(std::wstring(path.c_str(), path.size()), state);
   {
      std::lock_guard<std::mutex> hold(lock_);
      auto it = icons_.find(key);
      if (it != icons_.end())
         return it->second;
   }
   // Loaded outside the lock; two threads may both load, the first kept wins.
   Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(path);
   // A failed load is not stored, so a file that appears later can still be picked up.
   if (!image)
      return image;
   std::lock_guard<std::mutex> hold(lock_);
   // emplace keeps an existing entry, so threads that raced to load get the same image back.
   return icons_.emplace(key, image).first->second;
}

void IconCache::clear()
{
   // Declared before the lock so that it is destroyed after it: the images are released once the
   // mutex is free.
   std::map<std::pair<std::wstring, int>, Zb::Ptr<iHostImage>> dropped;
   std::lock_guard<std::mutex> hold(lock_);
   dropped.swap(icons_);
}
