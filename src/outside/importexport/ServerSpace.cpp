/*
 * Chooses a server's name, checking for addresses before front() is called on them.
 */
#include "outside/importexport/ServerSpace.h"

LightweightString<wchar_t> ServerSpace::getName() const
{
   if (!name_.empty())
      return name_;
   return addresses_.empty() ? LightweightString<wchar_t>() : addresses_.front().host_;
}
