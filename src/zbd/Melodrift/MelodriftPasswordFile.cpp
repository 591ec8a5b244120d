#include "MelodriftPasswordFile.h"

#include "OS/TemporaryFiles.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/utility/StringConversion.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file manager opens files readable by everyone (less the umask), so this one file is
// made with the system calls that can say "owner only".
bool writeAll(int fd, const char* data, size_t size)
{
   while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         return false;
      data += n;
      size -= size_t(n);
   }
   return true;
}

} // namespace

LightweightString<wchar_t> MelodriftPasswordFile::path()
{
   const LightweightString<wchar_t> home = OS()->shell()->getFolderLocation(iShell::eUserData);
   if (home.empty())
      return {};
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> folder = home + files->getAppDescription() + L"/Preferences";
   if (!files->fileExists(folder)) {
      const LightweightString<wchar_t> parent = home + files->getAppDescription();
      if (!files->fileExists(parent))
         files->createDirectory(parent);
      files->createDirectory(folder);
   }
   return folder + L"/MelodriftClipSettings";
}

bool MelodriftPasswordFile::write(const LightweightString<char>& text)
{
   const LightweightString<wchar_t> target = path();
   if (target.empty())
      return false;
   const LightweightString<char> osPath = toUTF8(target);
   Zb::removeStaleTemporaries(osPath);
   LightweightString<char> temporary;
   const int fd = Zb::createTemporaryBeside(osPath, temporary, S_IRUSR | S_IWUSR);
   if (fd < 0)
      return false;
   bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, text.c_str(), text.size()) && ::fsync(fd) == 0;
   ok = ::close(fd) == 0 && ok;
   ok = ok && ::rename(temporary.c_str(), osPath.c_str()) == 0;
   if (!ok)
      ::unlink(temporary.c_str());
   return ok;
}
