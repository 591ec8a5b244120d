// The media locations of the disk manager, kept across runs in a settings file.
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/PathsLite.h"
#include "outside/importexport/DiskManager.h"
#include "outside/utility/FileData.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <set>
#include <string>

namespace {

// The identifiers handed out, in order: letters, then digits other than '0'.
const char kIds[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789";

// The size test comes first, so an empty text is never indexed. "A" passes; "AB" and "0" do not.
bool isLocationId(const LightweightString<char>& text)
{
   return text.size() == 1 && std::string(kIds).find(text.c_str()[0]) != std::string::npos;
}

// The one list behind the static DiskManager methods in this file, guarded by its lock. The order
// of drives is the row order that get_drive indexes. The paths in inUse have no trailing separator
// and live only in memory; they are never written to the settings file.
struct Locations
{
   std::mutex lock;
   std::vector<Zb::Ptr<MediaDrive>> drives;
   std::set<std::wstring> inUse;
   // The file is read at the first use, so that the user data folder is known by then.
   bool loaded = false;
};

// Made at the first call and never deleted, so it can still be used while other static objects are
// destroyed at exit.
Locations& locations()
{
   static Locations* const instance = new Locations;
   return *instance;
}

// Gives add, remove and the in-use marks one spelling of a folder, since paths are compared as
// exact text: "/media/a//" becomes "/media/a". The last character is kept, so the root "/" stays
// "/".
LightweightString<wchar_t> withoutTrailingSeparator(const LightweightString<wchar_t>& folder)
{
   std::wstring text(folder.c_str());
   while (text.size() > 1 && (text.back() == L'/' || text.back() == L'\\'))
      text.pop_back();
   return LightweightString<wchar_t>(text.c_str());
}

// The default name of a location: "/media/a" gives "a". A text without a separator, or of one
// character such as "/", is returned whole.
LightweightString<wchar_t> lastPart(const LightweightString<wchar_t>& folder)
{
   const std::wstring text(folder.c_str());
   const size_t separator = text.find_last_of(L"/\\");
   return LightweightString<wchar_t>(separator == std::wstring::npos || text.size() == 1 ? text.c_str()
                                                                                         : text.substr(separator + 1).c_str());
}

// Lower-cases one character at a time, for comparing names in the sort only; the stored name keeps
// its case.
std::wstring folded(const LightweightString<wchar_t>& text)
{
   std::wstring result(text.c_str());
   for (wchar_t& ch : result)
      ch = wchar_t(std::towlower(wint_t(ch)));
   return result;
}

// Replaces the locations in memory by those of the file. A folder that is gone stays listed
// (with no space) under its identifier: a drive that is not mounted keeps its place and
// comes back when mounted, and only the user removes a location. Entries that cannot be a
// location are left out with a log line. Called under the lock.
void readLocations(Locations& all)
{
   // Set before anything can fail, so a missing or malformed file is read once and leaves an empty
   // list, rather than being tried again at each operation.
   all.loaded = true;
   all.drives.clear();
   const LightweightString<wchar_t> path = DiskManager::getMediaLocationsFilePath();
   if (!OS()->fileMgr()->fileExists(path))
      return;
   const Zb::Ptr<JSON::Element> document = JSON::parseFile(path, StoredFile::eSetting);
   const Zb::Ptr<JSON::Element> list = document && document->isObject() ? document->getChild("locations") : nullptr;
   if (!list || !list->isArray()) {
      Log("Media locations: %s is not a list of locations; none are kept\n", toUTF8(path).c_str());
      return;
   }
   // Identifiers and folders must each be unique, and the first entry wins: of two entries with id
   // "A", the second is left out. The folder is compared as exact text.
   std::set<char> taken;
   std::set<std::wstring> folders;
   for (const Zb::Ptr<JSON::Element>& entry : list->getChildren()) {
      const LightweightString<char> id = entry && entry->isObject() ? entry->getString("id") : LightweightString<char>();
      const LightweightString<wchar_t> folder = entry && entry->isObject() ? entry->getWString("folder") : LightweightString<wchar_t>();
      if (!isLocationId(id) || taken.count(id.c_str()[0]) || folder.empty() || folders.count(folder.c_str())) {
         Log("Media locations: an entry of %s is left out (no identifier of its own or no folder)\n", toUTF8(path).c_str());
         continue;
      }
      LightweightString<wchar_t> name = entry->getWString("name");
      if (name.empty())
         name = lastPart(folder);
      taken.insert(id.c_str()[0]);
      folders.insert(folder.c_str());
      all.drives.push_back(Zb::Ptr<MediaDrive>(new MediaDrive(id.c_str()[0], folder, name)));
   }
}

// Called under the lock, by the operations that need the drives, before they touch the list.
void loadIfNeeded(Locations& all)
{
   if (!all.loaded)
      readLocations(all);
}

// Writes the locations in row order, whole or not at all. Called under the lock.
void saveLocations(const Locations& all)
{
   // Builds the shape readLocations expects: an object whose "locations" array holds one object
   // for each drive, with "id", "name" and "folder". A key changed here must change there too.
   JSON::Builder builder;
   builder.startChild("");
   builder.startArray("locations");
   for (const Zb::Ptr<MediaDrive>& drive : all.drives) {
      builder.startChild("");
      // The identifier is a single character, so it gets a terminating null to be written as a
      // JSON text, which isLocationId accepts when it is read back.
      const char id[2] = {drive->getDriveId(), 0};
      builder.add("id", id);
      builder.add("name", drive->getUserName(false));
      builder.add("folder", drive->getLocation(0));
      builder.endChild();
   }
   builder.endArray();
   builder.endChild();
   const LightweightString<char> text = toUTF8(builder.getOutput());
   const LightweightString<wchar_t> path = DiskManager::getMediaLocationsFilePath();
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> dataFolder = Zb::PathsLite::getUserDataPath();
   // The folders are made parent first, since the Preferences folder may not exist at the first
   // save.
   files->createDirectory(dataFolder);
   files->createDirectory(dataFolder + L"Preferences");
   // A failed write is only logged; the list in memory keeps the change for this run.
   if (!saveFile(path, text.c_str(), unsigned(text.size())))
      Log("Media locations: %s could not be written\n", toUTF8(path).c_str());
}

} // namespace

// Returns a copy of the list made under the lock, so a caller can walk it while another thread
// adds or removes locations.
std::vector<Zb::Ptr<MediaDrive>> DiskManager::volumes()
{
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   loadIfNeeded(all);
   return all.drives;
}

// A row at or past the end gives kNoDrive. Rows move when a location is removed or the list is
// sorted, so keep the identifier rather than the row.
DriveId DiskManager::get_drive(unsigned short row)
{
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   loadIfNeeded(all);
   return row < all.drives.size() ? all.drives[row]->getDriveId() : kNoDrive;
}

Zb::Ptr<MediaDrive> DiskManager::getDriveWithUniqueId(DriveId id)
{
   if (id == kNoDrive)
      return {};
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   loadIfNeeded(all);
   for (const Zb::Ptr<MediaDrive>& drive : all.drives)
      if (drive->getDriveId() == id)
         return drive;
   return {};
}

bool DiskManager::addMediaLocation(const LightweightString<wchar_t>& folder)
{
   // The folder is cleaned and opened before the lock is taken, so a slow disk does not hold up
   // the other operations.
   const LightweightString<wchar_t> path = withoutTrailingSeparator(folder);
   if (path.empty() || !OS()->fileMgr()->openDirectory(path))
      return false;
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   loadIfNeeded(all);
   // One pass both refuses a folder already listed and collects the identifiers in use.
   std::set<char> taken;
   for (const Zb::Ptr<MediaDrive>& drive : all.drives) {
      if (drive->getLocation(0) == path)
         return false;
      taken.insert(drive->getDriveId());
   }
   // Takes the first free identifier: with A and C in use the new location gets B, though its row
   // is the last. An identifier freed by a removal is therefore given out again. When none is
   // free, nothing is added.
   for (const char* id = kIds; *id; ++id)
      if (!taken.count(*id)) {
         all.drives.push_back(Zb::Ptr<MediaDrive>(new MediaDrive(*id, path, lastPart(path))));
         saveLocations(all);
         return true;
      }
   return false;
}

bool DiskManager::removeMediaLocation(const LightweightString<wchar_t>& location)
{
   const LightweightString<wchar_t> path = withoutTrailingSeparator(location);
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   loadIfNeeded(all);
   // A location marked by setMediaLocationInUse stays until the mark is taken off.
   if (all.inUse.count(path.c_str()))
      return false;
   const auto found = std::find_if(all.drives.begin(), all.drives.end(),
                                   [&](const Zb::Ptr<MediaDrive>& drive) { return drive->getLocation(0) == path; });
   if (found == all.drives.end())
      return false;
   all.drives.erase(found);
   saveLocations(all);
   return true;
}

bool DiskManager::renameMediaLocation(DriveId id, const LightweightString<wchar_t>& name)
{
   if (name.empty())
      return false;
   // This lookup takes the lock itself, and std::mutex is not recursive, so it must come before
   // the lock below; the other way round would deadlock.
   const Zb::Ptr<MediaDrive> drive = getDriveWithUniqueId(id);
   if (!drive)
      return false;
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   drive->setUserName(name);
   saveLocations(all);
   return true;
}

// Refreshes the space of each drive, then sorts the rows by name without regard to case. The sort
// is stable: "b", "A", "a" becomes "A", "a", "b". The new order is not saved here; the next
// saveLocations writes it.
void DiskManager::update_drives_and_groups()
{
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   loadIfNeeded(all);
   for (const Zb::Ptr<MediaDrive>& drive : all.drives)
      drive->refreshSpace();
   std::stable_sort(all.drives.begin(), all.drives.end(), [](const Zb::Ptr<MediaDrive>& a, const Zb::Ptr<MediaDrive>& b) {
      return folded(a->getUserName(false)) < folded(b->getUserName(false));
   });
}

// Marks are a set, not a count: marking a location twice is undone by one call with false. The
// drives are not needed, so nothing is loaded, and the path need not be a listed location.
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
   // Counts as loaded without reading the file, so the old entries cannot come back at the next
   // operation, even if the save fails.
   all.loaded = true;
   all.drives.clear();
   all.inUse.clear();
   saveLocations(all);
}

// Reads the file again whether or not it was read before. The drives are new objects, so pointers
// handed out earlier no longer belong to the list; the in-use marks stay.
void DiskManager::reloadMediaLocations()
{
   Locations& all = locations();
   std::lock_guard<std::mutex> hold(all.lock);
   readLocations(all);
}

// Takes no lock, so it can be called while the lock is held. The user data path is joined directly
// to "Preferences" and so must already end in a separator.
LightweightString<wchar_t> DiskManager::getMediaLocationsFilePath()
{
   const wchar_t separator[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   return Zb::PathsLite::getUserDataPath() + L"Preferences" + separator + L"MediaLocations.json";
}
