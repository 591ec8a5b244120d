/*
 * Lists the mounted disks and network file systems from the kernel's mount table and answers
 * volume queries from that list. readVolumes parses and filters the table; FSGetVolumeInfo picks a
 * volume by position or by reference, FSGetVolumeParms by reference. Each call builds the list
 * anew, so a position may shift when something is mounted or unmounted between two calls, whereas
 * a reference follows its mount. The state that outlives a call is the set of texts in keep,
 * guarded by its own mutex.
 */
#include "platform/CoreServices/Volumes.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace {

// One mount that passed the filters of readVolumes. The attributes stay 0 for a network volume,
// which has no local disk to ask about.
struct Volume
{
   FSVolumeRefNum reference = 0;
   std::string mountPoint;
   std::string name;
   std::string deviceId;
   int32_t extendedAttributes = 0;
};

// mountinfo writes blanks, tabs, line ends and backslashes as "\ooo".
std::string unescape(const std::string& text)
{
   std::string out;
   for (size_t i = 0; i < text.size(); ++i) {
      // A first digit of at most 3 keeps the value within a byte: \040 gives 0 * 64 + 4 * 8 + 0 =
      // 32, a blank. A backslash without three characters after it is copied as it is.
      if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
         out += char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
         i += 3;
      } else {
         out += text[i];
      }
   }
   return out;
}

// A file that cannot be opened gives an empty line, so a disk without a readable "removable" entry
// counts as not removable.
std::string readLine(const std::string& file)
{
   std::ifstream in(file);
   std::string line;
   std::getline(in, line);
   return line;
}

// Follows symbolic links; an empty result on failure is what ends the search in diskAttributes.
std::string realPath(const std::string& path)
{
   char resolved[PATH_MAX];
   return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool exists(const std::string& path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

std::string lastComponent(const std::string& path)
{
   const size_t slash = path.find_last_of('/');
   return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first disk a virtual disk (device mapper, RAID) sits on; empty when none.
std::string firstDiskBelow(const std::string& disk)
{
   // The entries of this folder are links to the devices below, so resolving one yields a path
   // that shows that device's place in the tree. "First" means the order readdir gives, which is
   // not sorted.
   const std::string slaves = disk + "/slaves";
   std::string first;
   if (DIR* dir = opendir(slaves.c_str())) {
      while (const dirent* entry = readdir(dir))
         if (entry->d_name[0] != '.') {
            first = entry->d_name;
            break;
         }
      closedir(dir);
   }
   return first.empty() ? std::string() : realPath(slaves + "/" + first);
}

// Bus and removability of the disk behind a block device, as extended attribute bits.
int32_t diskAttributes(dev_t device)
{
   std::string node = realPath("/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)));
   // Each turn goes down one layer of virtual disks. At most four nodes are looked at, so a deeper
   // stack, like one with nothing below it, ends with no attributes.
   for (int depth = 0; depth < 4 && !node.empty(); ++depth) {
      // A partition's folder lies inside its disk's folder, and "removable" and "slaves" are
      // looked up on the disk: .../sda/sda1 becomes .../sda.
      const std::string disk = exists(node + "/partition") ? node.substr(0, node.find_last_of('/')) : node;
      if (disk.find("/devices/virtual/") != std::string::npos) {
         node = firstDiskBelow(disk);
         continue;
      }
      int32_t attributes = 0;
      if (readLine(disk + "/removable") == "1")
         attributes |= int32_t(1) << bIsRemovable;
      const bool external = disk.find("/usb") != std::string::npos || disk.find("/firewire") != std::string::npos ||
                            disk.find("/thunderbolt") != std::string::npos;
      // A disk that gets here has exactly one of the two bus bits, whichever way its removable bit
      // went.
      attributes |= int32_t(1) << (external ? bIsOnExternalBus : bIsOnInternalBus);
      return attributes;
   }
   return 0;
}

bool isNetworkFileSystem(const std::string& type)
{
   static const char* const kTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"};
   for (const char* known : kTypes)
      if (type == known)
         return true;
   return false;
}

// The volumes of the current mount table, in its order.
std::vector<Volume> readVolumes()
{
   std::vector<Volume> volumes;
   std::ifstream in("/proc/self/mountinfo");
   std::string line;
   while (std::getline(in, line)) {
      // id parent major:minor root mount-point options [optional fields] - type source super-options
      std::istringstream fields(line);
      Volume volume;
      long mountId = 0;
      std::string parent, numbers, root, mountPoint, options, field, type, source;
      if (!(fields >> mountId >> parent >> numbers >> root >> mountPoint >> options))
         continue;
      // The optional fields vary in number, so they are skipped up to the lone "-"; the type and
      // source follow it.
      while (fields >> field && field != "-") {
      }
      if (!(fields >> type >> source))
         continue;
      // Ids from 1 to 32767 can be negated within 16 bits and cannot give 0, the invalid
      // reference: id 36 becomes -36.
      if (mountId <= 0 || mountId > 32767)
         continue;
      volume.reference = FSVolumeRefNum(-mountId);
      volume.mountPoint = unescape(mountPoint);
      source = unescape(source);

      struct stat st;
      if (stat(volume.mountPoint.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
         continue; // a file bind-mounted over another
      struct stat device;
      // st_rdev is the device that the node stands for; st_dev would be the file system that holds
      // the node itself.
      if (source.compare(0, 5, "/dev/") == 0 && stat(source.c_str(), &device) == 0 && S_ISBLK(device.st_mode)) {
         volume.deviceId = lastComponent(source);
         volume.extendedAttributes = diskAttributes(device.st_rdev);
      } else if (isNetworkFileSystem(type)) {
         volume.deviceId = volume.mountPoint;
      } else {
         continue;
      }
      // The last component of "/" is empty, so the root volume takes its name from the source:
      // /dev/sda2 gives "sda2".
      volume.name = volume.mountPoint == "/" ? lastComponent(source) : lastComponent(volume.mountPoint);

      // A later mount on the same folder hides the earlier one.
      for (auto at = volumes.begin(); at != volumes.end(); ++at)
         if (at->mountPoint == volume.mountPoint) {
            // Erasing invalidates the iterator, so the loop must stop here. One removal is enough,
            // since this check runs before each push and keeps the mount points in the list
            // distinct.
            volumes.erase(at);
            break;
         }
      volumes.push_back(std::move(volume));
   }
   return volumes;
}

// `found` is changed only on success. The volume can be moved out because the list is a temporary
// that goes away with the loop.
bool findVolume(FSVolumeRefNum reference, Volume& found)
{
   for (Volume& volume : readVolumes())
      if (volume.reference == reference) {
         found = std::move(volume);
         return true;
      }
   return false;
}

// Texts handed out in parameter records live as long as the process, as the platform's do.
const char* keep(const std::string& text)
{
   static std::mutex lock;
   // The set is never deleted, and inserting into a std::set does not move its elements, so the
   // pointers handed out stay valid. Equal texts share one entry, so repeated queries for the same
   // device do not make it grow.
   static std::set<std::string>* kept = new std::set<std::string>;
   std::lock_guard<std::mutex> hold(lock);
   return kept->insert(text).first->c_str();
}

// UTF-8 to UTF-16 units, at most 255.
void toHFSName(const std::string& text, HFSUniStr255& name)
{
   name.length = 0;
   for (size_t i = 0; i < text.size() && name.length < 255;) {
      const auto b = static_cast<unsigned char>(text[i]);
      uint32_t cp = b;
      size_t n = 1;
      // The lead byte gives the length of the sequence and the top bits of the code point: C3 A9
      // has n = 2 and starts with 3, and then 3 << 6 | 0x29 gives 0xE9.
      if (b >= 0xF0) {
         n = 4;
         cp = b & 0x07;
      } else if (b >= 0xE0) {
         n = 3;
         cp = b & 0x0F;
      } else if (b >= 0xC0) {
         n = 2;
         cp = b & 0x1F;
      }
      // A sequence cut off by the end of the text is dropped, which also keeps the loop below
      // inside the string.
      if (i + n > text.size())
         break;
      for (size_t k = 1; k < n; ++k)
         cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      i += n;
      if (cp >= 0x10000) {
         // A surrogate pair must not be split: with 254 units written, the name ends one unit
         // short instead.
         if (name.length + 2 > 255)
            break;
         // U+1F600 leaves 0xF600, whose upper bits give 0xD83D and whose lower ten bits give
         // 0xDE00.
         cp -= 0x10000;
         name.unicode[name.length++] = UniChar(0xD800 + (cp >> 10));
         name.unicode[name.length++] = UniChar(0xDC00 + (cp & 0x3FF));
      } else {
         name.unicode[name.length++] = UniChar(cp);
      }
   }
}

} // namespace

// A caller can walk the volumes by passing the invalid reference with index 1, 2 and so on until
// nsvErr. The outputs are filled in turn, so when the mount point is too long for the FSRef,
// paramErr comes after the others have been written.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap, FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory)
{
   Volume found;
   if (volume == kFSInvalidVolumeRefNum) {
      if (volumeIndex == 0)
         return paramErr;
      std::vector<Volume> volumes = readVolumes();
      if (volumeIndex > volumes.size())
         return nsvErr;
      found = std::move(volumes[volumeIndex - 1]);
   } else if (!findVolume(volume, found)) {
      return nsvErr;
   }
   if (actualVolume)
      *actualVolume = found.reference;
   if (info)
      *info = FSVolumeInfo{};
   if (volumeName)
      toHFSName(found.name, *volumeName);
   if (rootDirectory) {
      if (found.mountPoint.size() >= sizeof rootDirectory->path)
         return paramErr;
      std::memcpy(rootDirectory->path, found.mountPoint.c_str(), found.mountPoint.size() + 1);
   }
   return noErr;
}

OSErr FSGetVolumeParms(FSVolumeRefNum volume, GetVolParmsInfoBuffer* buffer, ByteCount bufferSize)
{
   if (!buffer || bufferSize < sizeof(GetVolParmsInfoBuffer))
      return paramErr;
   Volume found;
   if (!findVolume(volume, found))
      return nsvErr;
   *buffer = GetVolParmsInfoBuffer{};
   buffer->vMVersion = 4;
   buffer->vMExtendedAttributes = found.extendedAttributes;
   // The text belongs to the kept set and may be shared with other records, so the receiver must
   // neither change nor free it; the cast merely fits the field's type.
   buffer->vMDeviceID = const_cast<char*>(keep(found.deviceId));
   buffer->vMMaxNameLength = 255;
   return noErr;
}
