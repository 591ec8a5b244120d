/*
 * Turns a folder type of the user's domain into a path, makes that folder when it is missing, and
 * hands the path out inside an FSRef. FSFindFolder asks homeFolder first, because both the default
 * folders and the $HOME entries of user-dirs.dirs build on its answer, then userDir for the type's
 * path, then makeFolders. FSRefMakePath later copies the path from the reference into a caller's
 * byte buffer. Nothing is cached, so a changed environment or configuration file shows at the next
 * lookup.
 */
#include "platform/CoreServices/FolderManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unset and an empty HOME are treated alike: both fall through to the password database. An
// empty result tells the caller that no home folder was found.
std::string homeFolder()
{
   if (const char* home = std::getenv("HOME"); home && *home)
      return home;
   passwd entry{};
   passwd* found = nullptr;
   char buffer[4096];
   // getpwuid_r can return 0 with a null result when the user has no entry, hence both tests.
   // pw_dir points into the local buffer, so it must be copied into the returned string here.
   if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
      return found->pw_dir;
   return {};
}

// The value of one line of user-dirs.dirs, which holds lines of the form
// XDG_NAME_DIR="$HOME/path" or XDG_NAME_DIR="/path", the path shell-escaped.
bool readUserDir(const std::string& line, const std::string& name, const std::string& home, std::string& folder)
{
   // The key takes in the opening quote, so after a match `at` stands on the first character of
   // the value.
   const std::string key = "XDG_" + name + "_DIR=\"";
   size_t at = line.find_first_not_of(" \t");
   if (at == std::string::npos || line.compare(at, key.size(), key) != 0)
      return false;
   at += key.size();
   std::string value;
   // With home "/home/ann", $HOME/Films becomes /home/ann/Films. A value that starts with neither
   // $HOME nor a slash is refused.
   if (line.compare(at, 5, "$HOME") == 0) {
      value = home;
      at += 5;
   } else if (at >= line.size() || line[at] != '/') {
      return false;
   }
   // A backslash is dropped and the character after it is taken literally, so an escaped quote
   // does not end the value.
   for (; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\' && at + 1 < line.size())
         ++at;
      value += line[at];
   }
   // No closing quote was met; folder has not been touched, so the caller keeps its earlier value.
   if (at >= line.size())
      return false;
   folder = value;
   return true;
}

std::string userDir(const char* name, const char* fallback, const std::string& home)
{
   std::string config;
   if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
      config = xdg;
   else
      config = home + "/.config";

   // The default stands when the file cannot be opened or has no usable line for the name.
   std::string folder = home + "/" + fallback;
   if (FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "r")) {
      // getline allocates this buffer and grows it as needed across the loop, so one free after
      // the last line is enough.
      char* text = nullptr;
      size_t capacity = 0;
      ssize_t length;
      while ((length = getline(&text, &capacity, file)) > 0) {
         std::string line(text, size_t(length));
         while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
         readUserDir(line, name, home, folder); // the last line for a name wins, as in a shell
      }
      std::free(text);
      std::fclose(file);
   }
   return folder;
}

// Makes the folder and its missing parents.
bool makeFolders(const std::string& path)
{
   struct stat info;
   if (stat(path.c_str(), &info) == 0)
      return S_ISDIR(info.st_mode);
   // The search starts at 1 to step over the leading slash: "/a/b" makes "/a" first, then, with
   // slash at npos, substr gives the whole "/a/b".
   for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
      const std::string part = path.substr(0, slash);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
         return false;
      if (slash == std::string::npos)
         break;
   }
   // EEXIST is also what a plain file of that name gives, so a last look decides whether the path
   // really is a folder.
   return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// foundRef is written in the last step, so it keeps its old contents on every error.
OSErr FSFindFolder(FSVolumeRefNum domain, OSType folderType, Boolean, FSRef* foundRef)
{
   if (!foundRef)
      return paramErr;
   if (domain != kUserDomain)
      return fnfErr;
   const std::string home = homeFolder();
   if (home.empty())
      return fnfErr;

   std::string folder;
   switch (folderType) {
   case kCurrentUserFolderType:
      folder = home;
      break;
   case kDocumentsFolderType:
      folder = userDir("DOCUMENTS", "Documents", home);
      break;
   case kDesktopFolderType:
      folder = userDir("DESKTOP", "Desktop", home);
      break;
   case kMovieDocumentsFolderType:
      folder = userDir("VIDEOS", "Videos", home);
      break;
   case kPictureDocumentsFolderType:
      folder = userDir("PICTURES", "Pictures", home);
      break;
   case kMusicDocumentsFolderType:
      folder = userDir("MUSIC", "Music", home);
      break;
   default:
      return fnfErr;
   }
   // Created whatever the caller asked: the platform's user folders always exist.
   if (folder.size() >= sizeof foundRef->path || !makeFolders(folder))
      return fnfErr;
   std::memcpy(foundRef->path, folder.c_str(), folder.size() + 1);
   return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 bufferSize)
{
   if (!ref || !path)
      return paramErr;
   const size_t length = strnlen(ref->path, sizeof ref->path);
   // The terminator counts: a path of 10 bytes needs a buffer of at least 11.
   if (length + 1 > bufferSize)
      return buffersTooSmall;
   std::memcpy(path, ref->path, length + 1);
   return noErr;
}
