/*
 * Bridges this layer's strings to the std::string interface of TemporaryBeside, which does the
 * work on temporaries and folders. A successful create returns one descriptor to the caller and
 * moves the lock's descriptor into the hold, which closes it on destruction.
 */
#include "OS/TemporaryFiles.h"

#include "OS/LightweightString.h"
#include "platform/Foundation/TemporaryBeside.h"

#include <string>
#include <unistd.h>

Zb::TemporaryHold::~TemporaryHold()
{
   if (descriptor_ >= 0)
      ::close(descriptor_);
}

int Zb::createTemporaryBeside(const LightweightString<char>& target, LightweightString<char>& temporary, unsigned mode,
                              TemporaryHold& hold)
{
   std::string made;
   TemporaryBeside::Hold locked;
   const int fd = TemporaryBeside::create(std::string(target.c_str(), target.size()), made, mode_t(mode), locked);
   // A failed create empties the name but leaves the hold with whatever it already kept.
   temporary = fd >= 0 ? LightweightString<char>(made.c_str(), unsigned(made.size())) : LightweightString<char>();
   if (fd >= 0) {
      // A hold used a second time closes its earlier descriptor, which would otherwise leak.
      if (hold.descriptor_ >= 0)
         ::close(hold.descriptor_);
      hold.descriptor_ = locked.release();
   }
   return fd;
}

void Zb::removeStaleTemporaries(const LightweightString<char>& target)
{
   TemporaryBeside::removeStaleInFolderOnce(std::string(target.c_str(), target.size()));
}

void Zb::claimFolder(const LightweightString<char>& folder)
{
   TemporaryBeside::ownFolder(std::string(folder.c_str(), folder.size()));
}

LightweightString<char> Zb::temporaryName(const LightweightString<char>& target, long pid, unsigned long n)
{
   const std::string name = TemporaryBeside::temporaryName(std::string(target.c_str(), target.size()), pid, n);
   return LightweightString<char>(name.c_str(), unsigned(name.size()));
}
