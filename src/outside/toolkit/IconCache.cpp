#include "outside/toolkit/IconCache.h"

#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"

namespace {

std::mutex& folderLock()
{
   static auto* lock = new std::mutex;
   return *lock;
}

LightweightString<wchar_t>& testFolder()
{
   static auto* folder = new LightweightString<wchar_t>;
   return *folder;
}

} // namespace

LightweightString<wchar_t> getIconPath(const LightweightString<wchar_t>& name)
{
   {
      std::lock_guard<std::mutex> hold(folderLock());
      if (!testFolder().empty())
         return testFolder() + name;
   }
   return OS()->shell()->getFolderLocation(iShell::eResources) + name;
}

void setIconFolderForTesting(const LightweightString<wchar_t>& folder)
{
   std::lock_guard<std::mutex> hold(folderLock());
   testFolder() = folder;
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
   if (!image)
      return image;
   std::lock_guard<std::mutex> hold(lock_);
   return icons_.emplace(key, image).first->second;
}

void IconCache::clear()
{
   std::map<std::pair<std::wstring, int>, Zb::Ptr<iHostImage>> dropped;
   std::lock_guard<std::mutex> hold(lock_);
   dropped.swap(icons_);
}
