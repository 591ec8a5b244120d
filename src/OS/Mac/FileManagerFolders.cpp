// The folder, drive, library and watch operations of the file manager.

#include "OS/Mac/FileManager.h"
#include "OS/DirectoryNames.h"

#include "OS/Mac/DiskDrive.h"
#include "OS/Mac/DynDLL.h"
#include "OS/Mac/File.h"
#include "OS/Mac/Watchable.h"
#include "OS/PathFunctions.h"
#include "platform/CoreServices/Volumes.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// '?' takes a whole UTF-8 character.
const char* nextCharacter(const char* text)
{
   // Each UTF-8 byte after a character's first has 10 as its top bits, so "é" (C3 A9) is passed in
   // two steps. The text must not be at its end on entry; the terminating zero stops the loop.
   ++text;
   while ((static_cast<unsigned char>(*text) & 0xC0) == 0x80)
      ++text;
   return text;
}

bool sameLetter(char a, char b)
{
   // toupper takes only unsigned char values and EOF. Without the casts a UTF-8 byte above 0x7F
   // could reach it as a negative number.
   return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// mkdir of every missing level; true when the last level was made here.
bool makeFolder(const LightweightString<char>& osPath)
{
   // For "/a/b/c" the loop makes "/a" and "/a/b", and the call after it makes "/a/b/c". The search
   // starts at 1 to pass over a leading slash, and a slash that ends the path starts no further
   // level.
   for (int32_t slash = osPath.find("/", 1); slash > 0 && uint32_t(slash + 1) < osPath.size();
        slash = osPath.find("/", uint32_t(slash + 1))) {
      const LightweightString<char> parent = osPath.substr(0, uint32_t(slash));
      // A parent that exists already is no failure. If it is a file rather than a folder, the
      // mkdir of the next level fails instead.
      if (mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST)
         return false;
   }
   // Unlike in the loop, a folder that exists already gives false here, so a caller that only
   // needs the folder to be there cannot take false as an error.
   return mkdir(osPath.c_str(), 0777) == 0;
}

// The entry type the platform reports; looked up when the file system leaves it open.
unsigned char entryType(const dirent* entry, const LightweightString<char>& folder)
{
   if (entry->d_type != DT_UNKNOWN)
      return entry->d_type;
   struct stat st;
   // lstat, not stat: a link must come back as DT_LNK, as d_type would report it, and not as the
   // kind of its target.
   if (lstat((folder + entry->d_name).c_str(), &st) != 0)
      return DT_UNKNOWN;
   if (S_ISREG(st.st_mode))
      return DT_REG;
   if (S_ISDIR(st.st_mode))
      return DT_DIR;
   if (S_ISLNK(st.st_mode))
      return DT_LNK;
   if (S_ISCHR(st.st_mode))
      return DT_CHR;
   return DT_UNKNOWN;
}

} // namespace

// Drives -------------------------------------------------------------------------------------

Zb::Ptr<iDiskDrive> FileManager::openDrive(const String& path) const
{
   return Zb::Ptr<iDiskDrive>(new DiskDrive(getMountedFilename(path), iDiskDrive::eInternal));
}

Zb::Ptr<iDiskDrive> FileManager::openDriveByID(const LightweightString<char>& id) const
{
   std::vector<Zb::Ptr<iDiskDrive>> drives;
   getDiskDrives(iDiskDrive::eInternal, drives);
   getDiskDrives(iDiskDrive::eRemovable, drives);
   getDiskDrives(iDiskDrive::eOther, drives);
   // A volume whose attributes fit two types is in the list twice; the first match wins, so the
   // order of the three calls above decides.
   for (const Zb::Ptr<iDiskDrive>& drive : drives)
      if (drive->getID() == id)
         return drive;
   return {};
}

unsigned int FileManager::getNumDiskDrives(iDiskDrive::eType type) const
{
   // Counting makes a DiskDrive for each match and drops it again. The number can be out of date
   // by the time the drives are listed, if a volume comes or goes in between.
   std::vector<Zb::Ptr<iDiskDrive>> drives;
   getDiskDrives(type, drives);
   return unsigned(drives.size());
}

// Appends to drives without clearing it, which openDriveByID relies on to gather three types in
// one list.
void FileManager::getDiskDrives(iDiskDrive::eType type, std::vector<Zb::Ptr<iDiskDrive>>& drives) const
{
   // The platform's names are bit positions, not masks, hence the shifts.
   constexpr int32_t kInternal = int32_t(1) << bIsOnInternalBus;
   constexpr int32_t kRemovable = int32_t(1) << bIsRemovable;
   constexpr int32_t kExternal = int32_t(1) << bIsOnExternalBus;
   // Volume indices start at 1. Only nsvErr, past the last volume, ends the loop; a volume that
   // fails in another way is skipped so that it cannot hide those after it.
   for (ItemCount index = 1;; ++index) {
      FSVolumeRefNum volume = kFSInvalidVolumeRefNum;
      HFSUniStr255 name{};
      FSRef root{};
      const OSErr error = FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, &volume, kFSVolInfoNone, nullptr, &name, &root);
      if (error == nsvErr)
         break;
      if (error != noErr)
         continue;
      GetVolParmsInfoBuffer parameters{};
      if (FSGetVolumeParms(volume, &parameters, sizeof parameters) != noErr)
         continue;
      const int32_t attributes = parameters.vMExtendedAttributes;
      const char* device = parameters.vMDeviceID ? static_cast<const char*>(parameters.vMDeviceID) : "";

      // The platform mounts every volume but the start-up disk at "/Volumes/" + its name and
      // gives a network volume that mount path as its device. Volumes here are mounted
      // anywhere: the drive's folder is the volume's mount point, and a device that is a path
      // rather than a device name marks the volumes the platform finds under "/Volumes/".
      bool listed = false;
      bool devicePath = false;
      // The types are tested one by one against the same attributes, so a removable disk on the
      // internal bus is listed under both eInternal and eRemovable. With neither bus bit set, a
      // device such as "/Volumes/Share" is listed under eOther, while "disk2s1" is not.
      if (type == iDiskDrive::eInternal)
         listed = attributes & kInternal;
      else if (type == iDiskDrive::eRemovable)
         listed = attributes & (kRemovable | kExternal);
      else if (type == iDiskDrive::eOther)
         listed = devicePath = !(attributes & (kInternal | kExternal)) && device[0] == '/';
      if (!listed)
         continue;

      String path;
      if (devicePath) {
         path = OStoZb(device);
      } else {
         uint8_t mountPoint[4096];
         if (FSRefMakePath(&root, mountPoint, sizeof mountPoint) != noErr)
            continue;
         path = OStoZb(reinterpret_cast<const char*>(mountPoint));
      }
      // The root folder already ends with the separator.
      if (!path.endsWith(L"/"))
         path.push_back(getPathSeparator());

      String volumeName;
      // The platform's name is counted by its length field, not ended by a zero.
      for (uint16_t i = 0; i < name.length; ++i)
         volumeName.push_back(wchar_t(name.unicode[i]));
      auto* drive = new DiskDrive(path, iDiskDrive::eInternal);
      drive->setDescription(volumeName);
      drives.push_back(Zb::Ptr<iDiskDrive>(drive));
   }
}

void FileManager::getNetworkServers(std::vector<Server>&) const
{
}

void FileManager::getNetworkShares(const Server&, std::vector<Share>&) const
{
}

void FileManager::getLocalShares(std::vector<Share>&) const
{
}

// Libraries ----------------------------------------------------------------------------------

Zb::Ptr<iDLL> FileManager::openDLL(const String& path) const
{
   return Zb::Ptr<iDLL>(new DynDLL(path));
}

// Folders ------------------------------------------------------------------------------------

bool FileManager::createDirectory(const String& path) const
{
   return makeFolder(ZbtoOS(path));
}

bool FileManager::deleteDirectory(const String& path) const
{
   // rmdir removes only an empty folder, so the contents must be deleted first; otherwise the
   // folder stays and the answer is false.
   return rmdir(ZbtoOS(path).c_str()) == 0;
}

namespace {

// Calls take(entry, type, folder) for each entry of the folder that matches the pattern and
// is of a kind asked for, the first `most` of them; folder is the folder's own path with its
// final '/'.
template <class Take>
void forEachEntry(const LightweightString<wchar_t>& pathWithPattern, bool files, bool folders, Take take,
                  size_t most = size_t(-1))
{
   const LightweightString<wchar_t> folder = getPath(pathWithPattern);
   LightweightString<wchar_t> pattern;
   if (pathWithPattern.size() > folder.size())
      pattern = pathWithPattern.substr(folder.size());
   // "*.*" asks for all names. Left to wildcardMatch it would demand a dot and drop a name such as
   // "README".
   if (pattern == LightweightString<wchar_t>(L"*.*"))
      pattern = LightweightString<wchar_t>();
   const LightweightString<char> osFolder = FileManager::ZbtoOS(folder);
   const LightweightString<char> osPattern = FileManager::ZbtoOS(pattern);

   // A folder that cannot be opened yields no entries, so callers see the same result as for an
   // empty one.
   DIR* dir = opendir(osFolder.c_str());
   if (!dir)
      return;
   size_t taken = 0;
   while (taken < most) {
      // The entry belongs to the directory stream and may be overwritten by the next readdir, so
      // take must copy what it keeps.
      const dirent* entry = readdir(dir);
      if (!entry)
         break;
      const unsigned char type = entryType(entry, osFolder);
      // Character devices pass as files, and links pass as folders whatever they point to. Other
      // kinds, such as sockets and pipes, are dropped.
      if (type == DT_REG || type == DT_CHR) {
         if (!files)
            continue;
      } else if (type == DT_DIR || type == DT_LNK) {
         if (!folders || std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
      } else {
         continue;
      }
      if (!osPattern.empty() && !FileManager::wildcardMatch(entry->d_name, osPattern.c_str()))
         continue;
      // Only entries that passed each test count towards the limit, so skipped ones do not use it
      // up.
      take(entry, type, osFolder);
      ++taken;
   }
   closedir(dir);
}

} // namespace

void FileManager::getDirectoryContents(const String& pathWithPattern, std::vector<DirectoryItem>& items, bool files,
                                       bool folders) const
{
   forEachEntry(pathWithPattern, files, folders,
                [&items](const dirent* entry, unsigned char type, const LightweightString<char>& osFolder) {
                   DirectoryItem item;
                   item.name = OStoZb(entry->d_name);
                   const LightweightString<char> fullPath = osFolder + entry->d_name;
                   struct stat st;
                   // stat follows links, so size, times and permissions are the target's, while
                   // the kind comes from the entry itself. When it fails, as for a link whose
                   // target is gone, the item is still listed, but with its name alone filled in.
                   if (stat(fullPath.c_str(), &st) == 0) {
                      item.size = uint64_t(st.st_size);
                      item.modified = FileTimes::fromSeconds(st.st_mtim.tv_sec);
                      item.changed = FileTimes::fromSeconds(st.st_ctim.tv_sec);
                      if (type == DT_REG) {
                         item.flags = eFileFlag;
                         // The owner's execute bit is tested first, so isExecutable is asked only
                         // about files that have it.
                         if ((st.st_mode & S_IXUSR) && isExecutable(fullPath))
                            item.flags |= eExecutableFlag;
                      } else {
                         item.flags = eFolderFlag;
                      }
                      // This reads the owner's write bit; it does not tell whether the current
                      // user may write.
                      if (!(st.st_mode & S_IWUSR))
                         item.flags |= eReadOnlyFlag;
                      if (entry->d_name[0] == '.')
                         item.flags |= eHiddenFlag;
                   }
                   items.push_back(item);
                });
}

// The quick form of getDirectoryContents: it makes no stat call of its own, so sizes, times and
// the read-only and executable flags are not filled in. It stops after `most` accepted entries, in
// the order the file system gives them.
void getDirectoryNames(const LightweightString<wchar_t>& pathWithPattern, std::vector<iFileManager::DirectoryItem>& items,
                       bool files, bool folders, size_t most)
{
   forEachEntry(pathWithPattern, files, folders, [&items](const dirent* entry, unsigned char type, const LightweightString<char>&) {
      iFileManager::DirectoryItem item;
      item.name = FileManager::OStoZb(entry->d_name);
      item.flags = type == DT_REG ? iFileManager::eFileFlag : iFileManager::eFolderFlag;
      if (entry->d_name[0] == '.')
         item.flags |= iFileManager::eHiddenFlag;
      items.push_back(std::move(item));
   }, most);
}

Zb::Ptr<iFile> FileManager::openDirectory(const String& path) const
{
   // For reading: a folder cannot be opened for writing.
   Zb::Ptr<iFile> folder = openDirectory(path, iFile::eRead, iFile::eOpenExisting, iFile::eShareReadWrite);
   // Failure becomes an empty pointer here, whereas the longer overload returns its File even when
   // the open failed and leaves isOpen to the caller.
   return folder->isOpen() ? folder : Zb::Ptr<iFile>();
}

Zb::Ptr<iFile> FileManager::openDirectory(const String& path, iFile::eAccessMode access, iFile::eOpenBehaviour behaviour,
                                          iFile::eShareMode share) const
{
   return Zb::Ptr<iFile>(new File(path, access, behaviour, share, 1));
}

wchar_t FileManager::getPathSeparator() const
{
   return L'/';
}

// Watches ------------------------------------------------------------------------------------

Zb::Ptr<iWatchable> FileManager::createWatchable(Zb::Ptr<iWatchHandler> handler, const String& path) const
{
   return Zb::Ptr<iWatchable>(new Watchable(std::move(handler), path));
}

// Path helpers -------------------------------------------------------------------------------

FileManager::String FileManager::getPath(const String& path)
{
   // The leading :: is needed: without it the member would call itself without end.
   return ::getPath(path);
}

// The whole name must match, with letter case ignored. One pass with a single resume point is
// enough: once a later '*' is reached, the earlier one need not be tried again.
bool FileManager::wildcardMatch(const char* name, const char* pattern)
{
   // Where the last '*' resumes when a later part fails: the pattern after it, and the name
   // position it has consumed up to. Backtracking to it lets "*x.mov" match "axbx.mov".
   const char* starPattern = nullptr;
   const char* starName = nullptr;
   while (true) {
      // This test comes before the one for the end of the name, so that "a*" still matches "a".
      if (*pattern == '*') {
         // '*' and '?' right after a '*' consume nothing.
         while (*pattern == '*' || *pattern == '?')
            ++pattern;
         if (!*pattern)
            return true;
         starPattern = pattern;
         starName = name;
         continue;
      }
      // When the name runs out before the pattern, resuming at the last '*' could only leave less
      // text to match, so the answer is final.
      if (!*name)
         return !*pattern;
      if (*pattern == '?') {
         name = nextCharacter(name);
         ++pattern;
         continue;
      }
      if (*pattern && sameLetter(*pattern, *name)) {
         ++pattern;
         ++name;
         continue;
      }
      if (!starPattern)
         return false;
      // The '*' swallows one more whole character, so no retry starts inside a UTF-8 sequence. For
      // "*x.mov" and "axbx.mov" the resume point moves over "a", "x" and "b" until "x.mov" fits.
      // The name is not at its end here, so there is a character to pass.
      starName = nextCharacter(starName);
      name = starName;
      pattern = starPattern;
   }
}
