// The media locations of the disk manager.
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/importexport/DiskManager.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <set>
#include <string>

namespace {

struct Locations
{
   std::mutex lock;
   std::vector<Zb::Ptr<MediaDrive>> drives;
   std::set<std::wstring> inUse;
};

Locations& locations()
{
   static Locations* const instance = new Locations;
   return *instance;
}

// The identifiers handed out, in order: letters, then digits other than '0'.
const char kIds[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789";

LightweightString<wchar_t> withoutTrailingSeparator(const LightweightString<wchar_t>& folder)
{
   std::wstring text(folder.c_str());
   while (text.size() > 1 && (text.back() == L'/' || text.back() == L'\\'))
      text.pop_back();
   return LightweightString<wchar_t>(text.c_str());
}

LightweightString<wchar_t> lastPart(const LightweightString<wchar_t>& folder)
{
   const std::wstring text(folder.c_str());
   const size_t separator = text.find_last_of(L"/\\");
   return LightweightString<wchar_t>(separator == std::wstring::npos || text.size() == 1 ? text.c_str()
                                                                                         : text.substr(separator + 1).c_str());
}

std::wstring folded(const LightweightString<wchar_t>& text)
{
   std::wstring result(text.c_str());
   for (wchar_t& ch : result)
      ch = wchar_t(std::towlower(wint_t(ch)));
   return result;
}

} // namespace

std::vector<Zb::Ptr<MediaDrive>> DiskManager::volumes()
{
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   return all.drives;
}

DriveId DiskManager::get_drive(unsigned short row)
{
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   return row < all.drives.size() ? all.drives[row]->getDriveId() : kNoDrive;
}

Zb::Ptr<MediaDrive> DiskManager::getDriveWithUniqueId(DriveId id)
{
   if (id == kNoDrive)
      return {};
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   for (const Zb::Ptr<MediaDrive>& drive : all.drives)
      if (drive->getDriveId() == id)
         return drive;
   return {};
}

bool DiskManager::addMediaLocation(const LightweightString<wchar_t>& folder)
{
   const LightweightString<wchar_t> path = withoutTrailingSeparator(folder);
   if (path.empty() || !OS()->fileMgr()->openDirectory(path))
      return false;
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   std::set<char> taken;
   for (const Zb::Ptr<MediaDrive>& drive : all.drives) {
      if (drive->getLocation(0) == path)
         return false;
      taken.insert(drive->getDriveId());
   }
   for (const char* id = kIds; *id; ++id)
      if (!taken.count(*id)) {
         all.drives.push_back(Zb::Ptr<MediaDrive>(new MediaDrive(*id, path, lastPart(path))));
         return true;
      }
   return false;
}

bool DiskManager::removeMediaLocation(const LightweightString<wchar_t>& location)
{
   const LightweightString<wchar_t> path = withoutTrailingSeparator(location);
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   if (all.inUse.count(path.c_str()))
      return false;
   const auto found = std::find_if(all.drives.begin(), all.drives.end(),
                                   [&](const Zb::Ptr<MediaDrive>& drive) { return drive->getLocation(0) == path; });
   if (found == all.drives.end())
      return false;
   all.drives.erase(found);
   return true;
}

bool DiskManager::renameMediaLocation(DriveId id, const LightweightString<wchar_t>& name)
{
   if (name.empty())
      return false;
   const Zb::Ptr<MediaDrive> drive = getDriveWithUniqueId(id);
   if (!drive)
      return false;
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   drive->setUserName(name);
   return true;
}

void DiskManager::update_drives_and_groups()
{
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   for (const Zb::Ptr<MediaDrive>& drive : all.drives)
      drive->refreshSpace();
   std::stable_sort(all.drives.begin(), all.drives.end(), [](const Zb::Ptr<MediaDrive>& a, const Zb::Ptr<MediaDrive>& b) {
      return folded(a->getUserName(false)) < folded(b->getUserName(false));
   });
}

void DiskManager::setMediaLocationInUse(const LightweightString<wchar_t>& location, bool inUse)
{
   const std::wstring path(withoutTrailingSeparator(location).c_str());
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   if (inUse)
      all.inUse.insert(path);
   else
      all.inUse.erase(path);
}

void DiskManager::clearMediaLocations()
{
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   all.drives.clear();
   all.inUse.clear();
}
