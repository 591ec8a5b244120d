/*
 * Implements file operations on top of the platform's calls, converting each path with ZbtoOS just
 * before it is used. Several operations first ask isVirtual and hand such paths to the
 * FileProviderManager base, which has no file on disk to look at. getInfo is the common source for
 * size and flags of real files, and openFile is the common way to a file object, used by copyFile
 * and isWritable too. Failures come back as false, an empty string, a null pointer or a result
 * code.
 */
#include "OS/Mac/FileManager.h"

#include "OS/Mac/CocoaFile.h"
#include "OS/Mac/File.h"
#include "OS/Mac/IOCompletionPort.h"
#include "OS/RegularFiles.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iSystemInfo.h"
#include "OS/iUtils.h"
#include "platform/mach-o/dyld.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kCopyChunk = 32768;
constexpr uint32_t kExecutablePathBuffer = 256;

bool sameFile(const LightweightString<char>& a, const LightweightString<char>& b)
{
   // Device and inode together identify a file, so links and different spellings of one path count
   // as the same. If either path cannot be examined, the answer is false.
   struct stat sa, sb;
   return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The executable's path, or empty (after printing the operation's complaint) when it does
// not fit the buffer. Printed directly: the log asks for the program's name itself.
LightweightString<char> executablePath(const char* operation)
{
   char path[kExecutablePathBuffer];
   // Goes in as the room available; when that is too little, the call replaces it with the size
   // needed, which the message prints.
   uint32_t size = sizeof(path);
   if (_NSGetExecutablePath(path, &size) != 0) {
      printf("FileManager::%s() : buffer too small; need size %u\n", operation, size);
      return {};
   }
   return LightweightString<char>(path);
}

// The platform's temporary folder, without a trailing '/'.
std::string temporaryFolder()
{
   std::string folder = "/tmp";
   const char* tmpdir = getenv("TMPDIR");
   struct stat st;
   // TMPDIR is taken only if it is a folder in which this process can create entries, which needs
   // both write and search permission. Otherwise "/tmp" stays.
   if (tmpdir && *tmpdir && stat(tmpdir, &st) == 0 && S_ISDIR(st.st_mode) && access(tmpdir, W_OK | X_OK) == 0)
      folder = tmpdir;
   // "/var/tmp//" becomes "/var/tmp". A lone "/" becomes empty, which still gives "/name" once the
   // caller adds its separator.
   while (!folder.empty() && folder.back() == '/')
      folder.pop_back();
   return folder;
}

LightweightString<wchar_t> computerName()
{
   return OS()->systemInfo()->getComputerName();
}

} // namespace

// Copies in chunks after a fixed order of checks: source present, target allowed to be replaced,
// the two not the same file, source opened, and only then the old target deleted. Keep that order,
// since each check protects the target from a copy that cannot succeed.
int FileManager::copyFile(const String& from, const String& to, bool failIfExists, ProgressCallback progress) const
{
   if (isVirtual(from))
      return FileProviderManager::copyFile(from, to, failIfExists, progress);
   if (!fileExists(from))
      return eCopyFailed;
   const bool targetExists = fileExists(to);
   if (targetExists && failIfExists)
      return eTargetExists;
   // Replacing a file by itself would delete the only copy.
   if (targetExists && !isVirtual(to) && sameFile(ZbtoOS(from), ZbtoOS(to)))
      return eCopyFailed;

   // The source opens before the old target goes, so a source that cannot be read costs nothing.
   // Only a regular file is copied, and opening it never waits on a pipe or device.
   const char* why = "";
   uint64_t total = 0;
   const int source = Zb::openRegularFile(ZbtoOS(from).c_str(), why, &total);
   if (source < 0) {
      printf("FileManager::copyFile() : %s not copied: %s\n", ZbtoOS(from).c_str(), why);
      return eCopyFailed;
   }
   struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
   } closer{source};
   // The old target must be gone by now, because eCreateNew below refuses an existing name.
   if (targetExists && !deleteFile(to))
      return eCopyFailed;
   Zb::Ptr<iFile> destination = openFile(to, iFile::eWrite, iFile::eCreateNew, iFile::eShareNone, 0);
   if (!destination)
      return eCopyFailed;

   std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
   uint64_t copied = 0;
   while (copied < total) {
      // With a total of 70000 the chunks are 32768, 32768 and 4464. An empty source skips the
      // loop, so its target is created but progress is not called.
      const uint32_t chunk = total - copied < kCopyChunk ? uint32_t(total - copied) : kCopyChunk;
      ssize_t got;
      do
         got = ::read(source, buffer.get(), chunk);
      while (got < 0 && errno == EINTR);
      // A short read means the source ended before the total taken at opening, so the copy fails
      // rather than pass off a shorter file as complete.
      if (got != ssize_t(chunk) || !destination->write(buffer.get(), chunk))
         return eCopyFailed;
      copied += chunk;
      // A refusal after the last chunk is ignored: with everything written, the result is eCopied.
      if (progress.function && !progress.function(progress.context, copied, total) && copied < total)
         return eCopyCancelled;
   }
   // Comes after the last write, which would otherwise set the modification time to now again.
   destination->setTime(iFile::eModified, FileTimes::ofDescriptor(source, iFile::eModified));
   return eCopied;
}

bool FileManager::moveFile(const String& from, const String& to, bool allowReplace) const
{
   if (!allowReplace && fileExists(to))
      return false;
   // rename replaces an existing target in one step but does not move data between file systems;
   // such a move returns false.
   return rename(ZbtoOS(from).c_str(), ZbtoOS(to).c_str()) == 0;
}

bool FileManager::deleteFile(const String& path) const
{
   if (isVirtual(path))
      return FileProviderManager::deleteFile(path);
   // remove also deletes a folder, provided it is empty.
   return remove(ZbtoOS(path).c_str()) == 0;
}

bool FileManager::touchFile(const String&, iFile::eTimeType) const
{
   return false;
}

bool FileManager::recycleFile(const String&) const
{
   return false;
}

Zb::Ptr<iFile> FileManager::openFile(const String& path, uint32_t access, iFile::eOpenBehaviour behaviour,
                                     iFile::eShareMode share, uint32_t attributes) const
{
   Zb::Ptr<iFile> file = FileProviderManager::openFile(path, access, behaviour, share, attributes);
   if (!file) {
      if (isURI(ZbtoOS(path)))
         file = Zb::Ptr<iFile>(new CocoaFile(path, access, behaviour, share, attributes));
      else
         file = Zb::Ptr<iFile>(new File(path, access, behaviour, share, attributes));
   }
   // File's constructor cannot report a failure, so a closed object is turned into null here and
   // callers need to test only the pointer.
   if (!file->isOpen())
      return {};
   return file;
}

bool FileManager::transferOwnership(const String& path) const
{
   // A group of -1 leaves the file's group as it is.
   return chown(ZbtoOS(path).c_str(), getuid(), gid_t(-1)) == 0;
}

FileManager::String FileManager::getOwner(const String& path) const
{
   struct stat st;
   if (stat(ZbtoOS(path).c_str(), &st) != 0)
      return {};
   passwd entry;
   passwd* found = nullptr;
   char text[4096];
   // An unknown user is not an error for getpwuid_r: it returns 0 with found null, so both are
   // tested. The name found points into text and must be converted before this function returns.
   if (getpwuid_r(st.st_uid, &entry, text, sizeof(text), &found) != 0 || !found)
      return {};
   return OS()->utils()->fromUTF8(found->pw_name, -1);
}

uint64_t FileManager::getFileSize(const String& path) const
{
   return getInfo(path).size;
}

void FileManager::setFileAttributes(const String& path, uint32_t flags) const
{
   const LightweightString<char> osPath = ZbtoOS(path);
   struct stat st;
   if (stat(osPath.c_str(), &st) != 0)
      return;
   // The mask drops the file type bits and keeps the permissions. Only the owner's write bit
   // changes: read-only turns 0644 into 0444, and clearing it turns 0444 back into 0644.
   mode_t mode = st.st_mode & 07777;
   if (flags & eReadOnlyFlag)
      mode &= ~mode_t(S_IWUSR);
   else
      mode |= S_IWUSR;
   chmod(osPath.c_str(), mode);
}

uint32_t FileManager::getFileAttributes(const String& path) const
{
   if (isVirtual(path))
      return FileProviderManager::getFileAttributes(path);
   return getInfo(path).flags;
}

bool FileManager::fileExists(const String& path) const
{
   if (isVirtual(path))
      return FileProviderManager::fileExists(path);
   if (path.empty())
      return false;
   struct stat st;
   // Folders count as existing too. stat follows links, so a link whose target is gone does not.
   return stat(ZbtoOS(path).c_str(), &st) == 0;
}

FileManager::DirectoryItem FileManager::getInfo(const String& path) const
{
   DirectoryItem item;
   item.name = path;
   // A virtual file gets only its name and size; flags and times keep their initial values.
   if (isVirtual(path)) {
      item.size = FileProviderManager::getFileSize(path);
      return item;
   }
   const LightweightString<char> osPath = ZbtoOS(path);
   struct stat st;
   // On failure the item carries just the name, so callers such as getFileSize cannot tell a
   // missing file from one with initial values.
   if (stat(osPath.c_str(), &st) != 0)
      return item;
   item.size = uint64_t(st.st_size);
   if (S_ISREG(st.st_mode)) {
      item.flags = eFileFlag;
      // The permission bit is tested first because isExecutable has to open and read the file.
      if ((st.st_mode & S_IXUSR) && isExecutable(osPath))
         item.flags |= eExecutableFlag;
   } else if (S_ISDIR(st.st_mode)) {
      item.flags = eFolderFlag;
   }
   // Looks at the owner's bit, the same one setFileAttributes changes, and not at what the current
   // user may do.
   if (!(st.st_mode & S_IWUSR))
      item.flags |= eReadOnlyFlag;
   item.modified = FileTimes::fromSeconds(st.st_mtime);
   item.changed = FileTimes::fromSeconds(st.st_ctime);
   return item;
}

Zb::Ptr<iAsyncContext> FileManager::createAsyncContext(void*) const
{
   return {};
}

Zb::Ptr<iIOCompletionPort> FileManager::createIOCompletionPort() const
{
   return Zb::Ptr<iIOCompletionPort>(new IOCompletionPort());
}

// The file is made here, as mkstemp does, so that no other process can take the name first.
FileManager::String FileManager::getTempFileName(const String& prefix) const
{
   std::string path = temporaryFolder() + "/" + OS()->utils()->toUTF8(prefix).c_str() + "XXXXXX";
   // mkstemp overwrites the six X characters in place, so it needs the string's own writable
   // buffer. The empty file stays behind after the close, and removing it is up to the caller.
   const int fd = mkstemp(path.data());
   if (fd == -1)
      return {};
   close(fd);
   return OStoZb(path.c_str());
}

FileManager::String FileManager::getAppPath() const
{
   const LightweightString<char> path = executablePath("getAppPath");
   // For "/a/b/app" slash is 4, and the first 5 characters, "/a/b/", are the result. With no slash
   // the search must give -1, so that the length becomes 0 and the result is empty.
   const int32_t slash = path.find_last_of("/");
   return OStoZb(path.substr(0, uint32_t(slash + 1)));
}

FileManager::String FileManager::getAppName() const
{
   const LightweightString<char> path = executablePath("getAppName");
   const int32_t slash = path.find_last_of("/");
   // The same slash + 1 is the start here: 5 gives "app", and 0 keeps a path without a slash
   // whole.
   return OStoZb(path.substr(uint32_t(slash + 1)));
}

FileManager::String FileManager::getAppDescription() const
{
   const String name = getAppName();
   if (name.startsWith(L"fable", false))
      return L"SARN Fable";
   if (name.startsWith(L"cobaltrine", false))
      return L"Cobaltrine";
   return name;
}

FileManager::String FileManager::asString(const uint64_t& time, eDateDisplay date, eTimeDisplay timeOfDay) const
{
   // Fractions of a second are dropped before the conversion to local time.
   const time_t seconds = time_t(FileTimes::toSeconds(time));
   tm local = {};
   localtime_r(&seconds, &local);
   char text[256];
   std::string out;
   if (strftime(text, sizeof(text), "%b %d, %Y", &local))
      out = text;
   if (timeOfDay != eNoTime) {
      if (date != eNoDate)
         out += ' ';
      // %k pads the hour with a space instead of a zero, so five past nine is " 9:05".
      if (strftime(text, sizeof(text), "%k:%M", &local))
         out += text;
   }
   return OS()->utils()->fromUTF8(out.c_str(), int(out.size()));
}

uint64_t FileManager::timeNow() const
{
   return FileTimes::fromSeconds(int64_t(time(nullptr)));
}

// Tests by creating a file, which the temporary object closes and deletes when the statement ends.
// The name is appended directly, so folder must end in '/': "/a/" tries "/a/.WriteTest".
// eCreateNew keeps an existing file of that name from being opened and then deleted.
bool FileManager::isWritable(const String& folder) const
{
   // The test file goes with its object (attribute 0x20).
   return !openFile(folder + L".WriteTest", iFile::eWrite, iFile::eCreateNew, iFile::eShareNone, iFile::kDeleteOnClose)
              .isNull();
}

// "smb://host/path": the path's own leading '/' separates it from the host.
FileManager::String FileManager::getUniversalName(const String& path) const
{
   String name = String(L"smb://") + computerName();
   if (!path.startsWith(L"/"))
      name.push_back(L'/');
   return name + path;
}

FileManager::String FileManager::getCurrentDirectory() const
{
   return {};
}

bool FileManager::setCurrentDirectory(const String&) const
{
   return false;
}

FileManager::String FileManager::getSafePath() const
{
   return OS()->shell()->getFolderLocation(iShell::eUserData);
}

LightweightString<char> FileManager::ZbtoOS(const String& path)
{
   LightweightString<char> text = OS()->utils()->toUTF8(path);
   if (text.startsWith("//"))
      return LightweightString<char>("smb://") + text.substr(2);
   return text;
}

FileManager::String FileManager::OStoZb(const LightweightString<char>& text)
{
   String path = OS()->utils()->fromUTF8(text.c_str(), int(text.size()));
   // The prefix is plain ASCII, so its 6 bytes are also 6 wide characters and the same offset fits
   // the converted path.
   if (text.startsWith("smb://"))
      return String(L"//") + path.substr(6);
   return path;
}

FileManager::String FileManager::OStoZb(const char* text)
{
   return OStoZb(LightweightString<char>(text));
}

bool FileManager::isURI(const LightweightString<char>& text)
{
   return text.find("://") >= 0;
}

bool FileManager::isURI(const String& text)
{
   return text.find(L"://") >= 0;
}

bool FileManager::extMatch(const char* name, const LightweightString<char>& extension)
{
   if (!name || extension.empty())
      return false;
   const size_t length = strlen(name);
   // The name must be longer than the extension, so ".txt" alone does not match ".txt". For
   // "a.txt" the comparison starts at 5 - 4 = 1. The dot is not implied: "txt" would also match
   // "atxt".
   return extension.size() < length && strcasecmp(name + (length - extension.size()), extension.c_str()) == 0;
}

bool FileManager::isExecutable(const LightweightString<char>& osPath)
{
   const int32_t slash = osPath.find_last_of("/");
   // The search starts after the last slash, so a dot in a folder name does no harm: "/a.b/prog"
   // goes on, while "/a/prog.sh" is turned down without being opened.
   if (osPath.find(".", uint32_t(slash + 1)) >= 0)
      return false;
   const int fd = open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
   if (fd == -1)
      return false;
   unsigned char header[28];
   // A file with fewer than 28 bytes gives a short read and is not taken for a program.
   const ssize_t n = read(fd, header, sizeof(header));
   close(fd);
   // The ELF identification: 0x7F 'E' 'L' 'F'.
   return n == ssize_t(sizeof(header)) && header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' && header[3] == 'F';
}
