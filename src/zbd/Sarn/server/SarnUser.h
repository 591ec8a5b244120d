#pragma once

#include "OS/Credentials.h"
#include "OS/LightweightString.h"

#include <set>

namespace ZbSarn {

// The signed-in user: administrator flag, allowed features and applications, credentials.
class User
{
public:
   bool valid() const { return !credentials_.getUserName().empty(); }
   bool isAllowed(const LightweightString<char>& name) const { return administrator_ || features_.count(name) != 0; }
   void reset() { *this = User(); }

   bool administrator_ = false;
   std::set<LightweightString<char>> features_;
   Credentials credentials_;
};

} // namespace ZbSarn
