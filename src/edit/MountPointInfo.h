#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OSPrivate/iMount.h"
#include "edit/MountPointArgs.h"

#include <cstdint>

// A mount of remote storage and its state. Copies share the texts and the mount object.
class MountPointInfo
{
public:
   enum eAccessibility : int32_t
   {
      eOnline = 1,
      eNearline = 2,
      eArchive = 3
   };

   // scanFlags_ bits.
   enum : uint32_t
   {
      eScanEnabled = 1,
      eScanCreateProxies = 2
   };

   // True when there is a mount object and it names a local folder.
   bool isMounted() const { return mount_ && !mount_->mountLocation().empty(); }

   // A copy for a caller that only shows it: the arguments lose their password.
   MountPointInfo forDisplay() const
   {
      MountPointInfo copy(*this);
      copy.args_ = args_.forDisplay();
      return copy;
   }

   MountPointArgs args_;
   LightweightString<wchar_t> description_;
   LightweightString<wchar_t> mountType_;
   LightweightString<wchar_t> text_;
   // Empty until mounted.
   Zb::Ptr<iMount> mount_;
   bool readOnly_ = false;
   // The space is marked removed.
   bool removed_ = false;
   bool browseOnly_ = false;
   eAccessibility accessibility_ = eOnline;
   uint32_t scanFlags_ = 0;
   // Position of the space in the server's list.
   uint32_t index_ = 0;
};
