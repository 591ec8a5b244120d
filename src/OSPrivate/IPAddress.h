#pragma once

#include "OS/LightweightString.h"

// An address of this machine as the networking facade lists it, in its standard text form
// (dotted decimal for IPv4, RFC 5952 for IPv6).
class IPAddress
{
public:
   enum eFamily
   {
      eIPv4 = 4,
      eIPv6 = 6
   };

   IPAddress(eFamily family, const LightweightString<wchar_t>& text) : family_(family), text_(text) {}

   eFamily family() const { return family_; }
   const LightweightString<wchar_t>& asString() const { return text_; }

private:
   eFamily family_;
   LightweightString<wchar_t> text_;
};
