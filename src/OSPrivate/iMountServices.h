#pragma once

#include "OS/PtrFwd.h"
#include "OSPrivate/MountPointArgs.h"
#include "OSPrivate/iMount.h"

#include <vector>

// Mounting the media spaces of storage servers as local folders. Safe from any thread.
//
// Here a share is reached as the folder of its name in the mount root, the global setting
// "MountRoot" (section "Configuration"; default "Volumes" in the user data folder), read at
// each mount: a mount of host H and share S is the folder "<mount root>/S". Unmounting
// forgets the mount and deletes nothing in the folder.
class iMountServices
{
public:
   virtual ~iMountServices() = default;

   // The mount of args; null when it has no host, its share is not one folder name, or the
   // share's folder does not exist. Flag eAutoMount asks for no user interaction, which is
   // never needed here.
   virtual Zb::Ptr<iMount> mount(const MountPointArgs& args) = 0;
   // The mounts made and not yet unmounted, oldest first.
   virtual std::vector<Zb::Ptr<iMount>> getMounts() = 0;
};
