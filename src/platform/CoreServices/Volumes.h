#pragma once

#include "platform/MacTypes.h"

#include "platform/CoreServices/FolderManager.h" // OSErr, FSVolumeRefNum, FSRef, FSRefMakePath

#include <cstddef>
#include <cstdint>

// The platform's legacy volume calls, over /proc/self/mountinfo and /sys/block.
//
// A volume is a mounted file system on a block device (its device read with stat, so that
// file systems that report an anonymous device, such as btrfs, count too) or a network file
// system, mounted on a folder; a later mount on the same folder hides an earlier one.
// Pseudo file systems (proc, sysfs, tmpfs, cgroup, overlay and the like) are not volumes.
//
// Volume parameters describe the volume's disk as the platform does:
// - bIsOnInternalBus: the disk hangs off an internal bus (PCI, virtio, SATA ...);
// - bIsOnExternalBus: it hangs off USB, FireWire or Thunderbolt;
// - bIsRemovable: /sys/block/<disk>/removable says so;
// a virtual disk (loop, zram, device mapper without a physical disk below) has none of them.
// Device-mapper disks take the bus and removability of the first disk they sit on.
//
// vMDeviceID is the device's name (as the platform's BSD name "disk1s1", here "sda1") for a
// volume on a block device, and the volume's mount point for a network volume, whose path the
// platform reports there too.
//
// Volume reference numbers are the kernel's mount ids, negated as the platform's are; the
// mount table is read afresh by each call, so a reference stays good for as long as the volume
// stays mounted. The kernel hands out the smallest free id, so only a table of tens of
// thousands of mounts has ids that do not fit; such mounts are not listed.

using UniChar = uint16_t;
using UniCharCount = unsigned long;
using FSVolumeInfoBitmap = uint32_t;

constexpr OSErr nsvErr = -35; // no such volume
constexpr FSVolumeRefNum kFSInvalidVolumeRefNum = 0;
constexpr FSVolumeInfoBitmap kFSVolInfoNone = 0;

// Bits of vMExtendedAttributes.
enum
{
   bIsOnInternalBus = 21,
   bIsRemovable = 25,
   bIsOnExternalBus = 27
};

struct HFSUniStr255
{
   uint16_t length;
   UniChar unicode[255];
};

// Not filled here: the system asks only for names, references and root folders.
struct FSVolumeInfo
{
   uint64_t totalBytes;
   uint64_t freeBytes;
};

struct GetVolParmsInfoBuffer
{
   int16_t vMVersion;
   int32_t vMAttrib;
   void* vMLocalHand;
   int32_t vMServerAdr;
   int32_t vMVolumeGrade;
   int16_t vMForeignPrivID;
   int32_t vMExtendedAttributes;
   void* vMDeviceID; // UTF-8 text, kept for the life of the process
   UniCharCount vMMaxNameLength;
};

// With `volume` kFSInvalidVolumeRefNum, the volume at `volumeIndex` (1, 2, ...); otherwise
// the volume `volume`. nsvErr when there is no such volume. Each output may be null. The
// name is the last component of the mount point, or the device's name for the root folder;
// the root folder's FSRef gives the mount point.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory);
// nsvErr for no such volume; paramErr when the buffer is too small.
OSErr FSGetVolumeParms(FSVolumeRefNum volume, GetVolParmsInfoBuffer* buffer, ByteCount bufferSize);
