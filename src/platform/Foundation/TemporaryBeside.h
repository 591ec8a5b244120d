#pragma once

#include <string>
#include <sys/types.h>
#include <utility>

// Crash-safe saves write a temporary file beside their target and rename it into place. A
// temporary is named <target>.zbtmp-<process id>-<n>-<check>, where n is drawn at random (no
// one can take the names a save will try) and the check, eight hex digits computed from the
// rest of the name, marks it as one this program made: a person's file or another program's
// never bears it. A target's name too long to leave room for the rest within the file
// system's bound on a name is cut, at a whole UTF-8 character, in its temporaries' names. A
// temporary is locked by its save from its making until the rename: a save killed in between
// leaves it behind unlocked, and a later sweep removes it. The lock, not the number, tells a
// live save (numbers repeat across pid namespaces and machines).
//
// Sweeps touch nothing but such temporaries that no save holds, whoever's folder they are in:
// every other file is left alone.
namespace TemporaryBeside {

// Keeps a temporary locked as a live save's until destroyed, after the rename or removal.
class Hold
{
public:
   Hold() = default;
   Hold(Hold&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
   Hold& operator=(Hold&& other) noexcept
   {
      std::swap(descriptor_, other.descriptor_);
      return *this;
   }
   Hold(const Hold&) = delete;
   Hold& operator=(const Hold&) = delete;
   ~Hold();

   // The descriptor that holds the lock, now the caller's to close.
   int release() { return std::exchange(descriptor_, -1); }

private:
   friend int create(const std::string&, std::string&, mode_t, Hold&);
   int descriptor_ = -1;
};

// Makes a temporary for target that no one else has (O_EXCL, never through a link), created
// with `mode` less the umask and locked in `hold`; its descriptor for writing (closing it
// leaves the lock to `hold`), or -1 with errno set.
int create(const std::string& target, std::string& temporary, mode_t mode, Hold& hold);

// The name of target's temporary number n of process pid, as create makes it.
std::string temporaryName(const std::string& target, long pid, unsigned long n);

// Removes the temporaries of target that no save holds (and those of a file whose name its
// temporaries' names share, when cut). Lists target's folder on every call.
void removeStale(const std::string& target);

// Removes the temporaries of every file in target's folder that no save holds, at the first
// call for that folder in this process. Later calls list nothing, so saving many files into
// one folder stays cheap. Thread-safe.
void removeStaleInFolderOnce(const std::string& target);

// Removes the temporaries in folder (a path ending in '/') that no save holds now, where the
// program keeps files of its own; later saves into it list it no more. Thread-safe.
void ownFolder(const std::string& folder);

} // namespace TemporaryBeside
