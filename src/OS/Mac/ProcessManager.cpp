/*
 * Describes processes by their ID, looks them up among the running applications, and guards
 * against several instances of the program with a lock on a file. ProcessManager makes the Process
 * objects, which carry an ID and perhaps a name and have no control over the process; their dump
 * and event calls do nothing. The instance guard takes over an open, locked descriptor from
 * createMultiInstanceProcessGuard() and closes it when destroyed, so the lock lasts as long as the
 * caller keeps the returned object.
 */
#include "OS/Mac/ProcessManager.h"

#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSRunningApplication.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Process ------------------------------------------------------------------------------

Process::Process(uint32_t id, LightweightString<wchar_t> name)
   : id_(id), name_(name)
{
}

uint32_t Process::getID() const
{
   return id_;
}

LightweightString<wchar_t> Process::getName() const
{
   return name_;
}

void Process::writeDumpFile(LightweightString<wchar_t>, const DumpFileContext&)
{
}

void Process::createMiniDump(const DumpFileContext&)
{
}

void Process::handleEvent(const InterProcessEvent&)
{
}

Zb::Ptr<iProcess> Process::create(LightweightString<wchar_t>, LightweightString<wchar_t>)
{
   return {};
}

// MultiInstanceProcessGuard ------------------------------------------------------------

MultiInstanceProcessGuard::MultiInstanceProcessGuard(int fd)
   : fd_(fd)
{
}

// The offset is still 0, since nothing here reads or writes through the descriptor, so length 0
// unlocks the same range that was locked. The file itself stays on disk.
MultiInstanceProcessGuard::~MultiInstanceProcessGuard()
{
   ::lockf(fd_, F_ULOCK, 0);
   ::close(fd_);
}

// ProcessManager -----------------------------------------------------------------------

namespace {

// Makes `folder` and its missing parents; an existing folder is left alone.
void makeFolders(const LightweightString<char>& folder)
{
   // A level ends at a slash or at the end of the path: "/a/b" gives "/a", then "/a/b". Parents
   // come first because mkdir makes one level at a time.
   for (uint32_t i = 1; i <= folder.size(); ++i) {
      if (i < folder.size() && folder[i] != '/')
         continue;
      const LightweightString<char> level = folder.substr(0, i);
      struct stat info = {};
      if (::stat(level.c_str(), &info) != 0)
         ::mkdir(level.c_str(), 0777);
   }
}

} // namespace

// The ID is not checked: a non-null result does not mean that such a process runs.
Zb::Ptr<iProcess> ProcessManager::getProcess(unsigned int id) const
{
   return Zb::Ptr<iProcess>(new Process(id));
}

// The first application whose localised name matches exactly wins; null when none does. The result
// carries the ID only, so its getName() is empty.
Zb::Ptr<iProcess> ProcessManager::getProcess(LightweightString<wchar_t> name) const
{
   const LightweightString<char> wanted = OS()->utils()->toUTF8(name);
   for (const NSRunningApplication& application : NSRunningApplication::runningApplications())
      if (application.localizedName() == wanted.c_str())
         return Zb::Ptr<iProcess>(new Process(uint32_t(application.processIdentifier())));
   return {};
}

// A snapshot of copies: an application listed here may have quit by the time the caller looks.
std::vector<iProcessManager::RunningProcess> ProcessManager::getRunningProcesses() const
{
   iUtils* utils = OS()->utils();
   std::vector<RunningProcess> processes;
   for (const NSRunningApplication& application : NSRunningApplication::runningApplications()) {
      RunningProcess entry;
      entry.name = utils->fromUTF8(application.localizedName().c_str(), -1);
      entry.pid = application.processIdentifier();
      entry.executablePath = utils->fromUTF8(application.executableURLPath().c_str(), -1);
      entry.bundlePath = utils->fromUTF8(application.bundleURLPath().c_str(), -1);
      processes.push_back(entry);
   }
   return processes;
}

Zb::Ptr<iProcess> ProcessManager::getCurrentProcess() const
{
   return Zb::Ptr<iProcess>(new Process(uint32_t(::getpid())));
}

uint32_t ProcessManager::getCurrentProcessID() const
{
   return uint32_t(::getpid());
}

// Null when another process holds the lock, but also when there is no folder or the file cannot be
// opened.
Zb::Ptr<iObject> ProcessManager::createMultiInstanceProcessGuard(const char* name) const
{
   const LightweightString<char> folder = OS()->utils()->toUTF8(OS()->shell()->getFolderLocation(iShell::eDocuments));
   if (folder.empty())
      return {}; // never a guard file in whatever the working folder happens to be
   // A missing Documents folder is made rather than taken for another instance.
   makeFolders(folder);
   // Joined without a separator: the folder has to end with a slash for the file to lie inside it,
   // hidden by its leading dot.
   const LightweightString<char> path = folder + "." + name + ".thereCanBeOnlyOne";
   // The lock counts, not the file, so one left by an earlier run is simply reused. lockf needs a
   // descriptor open for writing.
   const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
   if (fd < 0)
      return {};
   // F_TLOCK fails at once instead of waiting for the holder. Length 0 reaches past the end of the
   // file, so an empty file can be locked too.
   if (::lockf(fd, F_TLOCK, 0) != 0) {
      // Saved first, as the calls below may change errno.
      const int error = errno;
      if (error == EACCES || error == EAGAIN) {
         ::close(fd); // held by another process
         return {};
      }
      // The file system keeps no locks: that is no sign of another instance.
      char line[160];
      std::snprintf(line, sizeof(line),
                    "ProcessManager::createMultiInstanceProcessGuard() : lockf failed; error %d\n", error);
      OS()->utils()->log(line, nullptr);
   }
   return Zb::Ptr<iObject>(new MultiInstanceProcessGuard(fd));
}
