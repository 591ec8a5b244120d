/*
 * Routes file calls on virtual names to the provider whose id the name carries. A virtual name is
 * the prefix, an id, a blank and a target; the id picks a provider from one process-wide list,
 * searched under its lock, and file operations then hand that provider the target. The search lets
 * the lock go before the provider is called, so slow provider work does not hold up the registry.
 * Without a matching provider the filename translations return the path unchanged, and file
 * operations report failure, zero or an empty result.
 */
#include "OS/Shared/FileProviderManager.h"

#include "OS/iCriticalSection.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"

#include <algorithm>
#include <vector>

namespace {

const wchar_t kVirtualPrefix[] = L"Virtual:";
// Must equal the length of the prefix without its terminator, because ids are cut out by this
// offset.
constexpr uint32_t kVirtualPrefixLength = 8;

// The process-wide provider list and its lock. Made on the first registry call (the OS
// object is complete by then) and never destroyed: a plug-in's provider may deregister
// from its module's exit code, after this library's own statics are gone.
struct Registry
{
   Zb::Ptr<iCriticalSection> lock;
   std::vector<iFileProvider*> providers; // newest first
};

Registry& registry()
{
   // The language runs this initialiser once even when several threads arrive together, so they
   // all share one lock and one list.
   static Registry* const instance = [] {
      Registry* made = new Registry;
      made->lock = OS()->threadMgr()->createCriticalSection(0);
      return made;
   }();
   return *instance;
}

// Index of the blank that ends the provider id, or -1 when the name has none.
int32_t idEnd(const iFileManager::String& path)
{
   if (!path.startsWith(kVirtualPrefix))
      return -1;
   // The search starts after the prefix. "Virtual:abc /x/y" gives 11, which puts the id at 8 to 10
   // and the target from 12 on.
   return path.find(L" ", kVirtualPrefixLength);
}

} // namespace

// Registry operations ------------------------------------------------------------------

bool FileProviderManager::isVirtual(const String& path) const
{
   // Tests the prefix alone: a name can be virtual and still have no id or no registered provider.
   return path.startsWith(kVirtualPrefix);
}

void FileProviderManager::registerFileProvider(iFileProvider* provider) const
{
   if (!provider)
      return;
   Registry& r = registry();
   CriticalSectionLock hold(r.lock);
   // A provider that is already listed keeps its place. A new one goes to the front, so it is
   // found before an older one with the same id.
   if (std::find(r.providers.begin(), r.providers.end(), provider) == r.providers.end())
      r.providers.insert(r.providers.begin(), provider);
}

void FileProviderManager::deRegisterFileProvider(iFileProvider* provider) const
{
   Registry& r = registry();
   CriticalSectionLock hold(r.lock);
   // Compares addresses, not ids; a provider that is not in the list, or null, changes nothing.
   auto found = std::find(r.providers.begin(), r.providers.end(), provider);
   if (found != r.providers.end())
      r.providers.erase(found);
}

FileProviderManager::String FileProviderManager::getRealFilename(const String& path) const
{
   iFileProvider* owner = getProviderFor(path);
   return owner ? owner->getRealFilename(getVirtualTarget(path)) : path;
}

FileProviderManager::String FileProviderManager::getDisplayFilename(const String& path) const
{
   iFileProvider* owner = getProviderFor(path);
   return owner ? owner->getDisplayFilename(getVirtualTarget(path)) : path;
}

FileProviderManager::String FileProviderManager::getVirtualTarget(const String& path) const
{
   const int32_t blank = idEnd(path);
   // The blank itself is skipped. Later blanks stay in the target, since the id ends at the first
   // one.
   return blank < 0 ? String() : path.substr(uint32_t(blank) + 1);
}

iFileProvider* FileProviderManager::getProviderFor(const String& path) const
{
   const String id = getProviderID(path);
   // Covers ordinary paths, names without a blank and names whose blank directly follows the
   // prefix.
   if (id.empty())
      return nullptr;
   Registry& r = registry();
   CriticalSectionLock hold(r.lock);
   // The first match wins, which is the most recently registered provider with this id. The caller
   // gets a plain pointer and no ownership.
   for (iFileProvider* provider : r.providers)
      if (provider->getID() == id)
         return provider;
   return nullptr;
}

FileProviderManager::String FileProviderManager::getProviderID(const String& path) const
{
   const int32_t blank = idEnd(path);
   // For a blank at 11 this takes 11 - 8 = 3 characters from offset 8.
   return blank < 0 ? String() : path.substr(kVirtualPrefixLength, uint32_t(blank) - kVirtualPrefixLength);
}

bool FileProviderManager::isStreamingFile(const String& path) const
{
   iFileProvider* owner = getProviderFor(path);
   // The provider gets the full virtual name here, prefix and id included, not the target.
   return owner && owner->isStreamingFile(path);
}

FileProviderManager::String FileProviderManager::getMountedFilename(const String& path) const
{
   iFileProvider* owner = getProviderFor(path);
   return owner ? owner->getMountedFilename(path) : path;
}

// Forwarded file operations ------------------------------------------------------------

Zb::Ptr<iFile> FileProviderManager::openFile(const String& path, uint32_t access, iFile::eOpenBehaviour behaviour,
                                             iFile::eShareMode share, uint32_t attributes) const
{
   iFileProvider* owner = getProviderFor(path);
   if (!owner)
      return {};
   return owner->openFile(getVirtualTarget(path), access, behaviour, share, attributes);
}

int FileProviderManager::copyFile(const String& from, const String& to, bool failIfExists,
                                  ProgressCallback progress) const
{
   // The source alone chooses the provider; the destination is passed on as given, even if it is
   // virtual too.
   iFileProvider* owner = getProviderFor(from);
   if (!owner)
      return eCopyFailed;
   return owner->copyFile(getVirtualTarget(from), to, failIfExists, progress);
}

bool FileProviderManager::deleteFile(const String& path) const
{
   iFileProvider* owner = getProviderFor(path);
   return owner && owner->deleteFile(getVirtualTarget(path));
}

bool FileProviderManager::fileExists(const String& path) const
{
   iFileProvider* owner = getProviderFor(path);
   return owner && owner->fileExists(getVirtualTarget(path));
}

uint64_t FileProviderManager::getFileSize(const String& path) const
{
   iFileProvider* owner = getProviderFor(path);
   return owner ? owner->getFileSize(getVirtualTarget(path)) : 0;
}

uint32_t FileProviderManager::getFileAttributes(const String& path) const
{
   iFileProvider* owner = getProviderFor(path);
   return owner ? owner->getFileAttributes(getVirtualTarget(path)) : 0;
}

FileProviderManager::DirectoryItem FileProviderManager::getInfo(const String& path) const
{
   iFileProvider* owner = getProviderFor(path);
   return owner ? owner->getInfo(getVirtualTarget(path)) : DirectoryItem();
}

bool FileProviderManager::createDirectory(const String& path) const
{
   iFileProvider* owner = getProviderFor(path);
   return owner && owner->createDirectory(getVirtualTarget(path));
}

void FileProviderManager::getDirectoryContents(const String& pathWithPattern, std::vector<DirectoryItem>& items,
                                               bool files, bool folders) const
{
   // Without an owner the caller's list stays as it was.
   if (iFileProvider* owner = getProviderFor(pathWithPattern))
      owner->getDirectoryContents(getVirtualTarget(pathWithPattern), items, files, folders);
}
