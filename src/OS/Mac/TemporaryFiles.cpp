#include "OS/TemporaryFiles.h"

#include "OS/LightweightString.h"
#include "platform/Foundation/TemporaryBeside.h"

#include <string>

int Zb::createTemporaryBeside(const LightweightString<char>& target, LightweightString<char>& temporary, unsigned mode)
{
   std::string made;
   const int fd = TemporaryBeside::create(std::string(target.c_str(), target.size()), made, mode_t(mode));
   temporary = fd >= 0 ? LightweightString<char>(made.c_str(), unsigned(made.size())) : LightweightString<char>();
   return fd;
}

void Zb::removeStaleTemporaries(const LightweightString<char>& target)
{
   TemporaryBeside::removeStaleInFolderOnce(std::string(target.c_str(), target.size()));
}
