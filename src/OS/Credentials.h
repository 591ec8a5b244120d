/*
 * Pairs a user name with a password as one value that can be read, compared and assigned whole,
 * with no way to change either text alone.
 */
#pragma once

#include "OS/LightweightString.h"

// A sign-in identity. Copies share both texts.
class Credentials
{
public:
   Credentials() = default;
   Credentials(const LightweightString<wchar_t>& userName, const LightweightString<wchar_t>& password)
      : userName_(userName), password_(password)
   {
   }

   // The reference is to the member itself, so it must not outlive this object.
   const LightweightString<wchar_t>& getUserName() const { return userName_; }
   const LightweightString<wchar_t>& getPassword() const { return password_; }

   // Both texts, case-sensitively.
   bool operator==(const Credentials& other) const
   {
      return userName_ == other.userName_ && password_ == other.password_;
   }
   bool operator!=(const Credentials& other) const { return !(*this == other); }

private:
   LightweightString<wchar_t> userName_;
   LightweightString<wchar_t> password_;
};
