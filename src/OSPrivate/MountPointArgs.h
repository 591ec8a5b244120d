#pragma once

#include "OS/Credentials.h"
#include "OS/LightweightString.h"

#include <cstdint>

// What mounting a piece of remote storage (a media space) needs. Copies share the texts.
class MountPointArgs
{
public:
   // flags_ bits.
   enum : uint32_t
   {
      eAutoMount = 4
   };

   // A copy for a caller that only shows it: the same but for the password.
   MountPointArgs forDisplay() const
   {
      MountPointArgs copy(*this);
      copy.credentials_ = Credentials(credentials_.getUserName(), LightweightString<wchar_t>());
      return copy;
   }

   // The storage server's host or address.
   LightweightString<wchar_t> host_;
   // User name and password for the storage.
   Credentials credentials_;
   // How the space is organised.
   LightweightString<wchar_t> structureType_;
   // The share or workspace name.
   LightweightString<wchar_t> share_;
   // The media space's id.
   LightweightString<wchar_t> uuid_;
   // The media space's name.
   LightweightString<wchar_t> name_;
   uint32_t flags_ = 0;
};
