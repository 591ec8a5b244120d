#pragma once

#include "OS/Credentials.h"
#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"

#include <cstdint>
#include <vector>

// One server of a repository that holds projects: where it answers, the id it reports, the
// users who signed in to it and its local folder.
class IMPORTEXPORT_API ServerSpace : public iObject
{
public:
   class Address
   {
   public:
      LightweightString<wchar_t> host_;
      uint16_t port_ = 0;
      bool operator==(const Address& other) const { return host_ == other.host_ && port_ == other.port_; }
   };

   class User
   {
   public:
      Credentials credentials_;
      LightweightString<wchar_t> text_;
   };

   std::vector<Address> addresses_;
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> serverID_;
   std::vector<User> users_;
   bool option0_ = false;
   bool option1_ = false;
   LightweightString<wchar_t> folder_;

   // The name, else the host of the first address, else empty.
   LightweightString<wchar_t> getName() const;
};
