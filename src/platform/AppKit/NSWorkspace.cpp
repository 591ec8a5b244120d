/*
 * Journals each request to reveal files, open a URL or open a path, then tries to hand it to the
 * desktop through xdg-open. The request methods record first and launch second, so the journal
 * holds a request even when there is no desktop or the launch fails. One mutex guards the journal
 * alone and is free again before a process is started. What became of a launch goes to an optional
 * callback, which may run on a detached thread.
 */
#include "platform/AppKit/NSWorkspace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// ZB_HEADLESS wins over both display variables, and whatever non-empty value it has counts, even
// "0". A variable that is set but empty is treated as unset.
bool onDesktop()
{
   if (const char* headless = std::getenv("ZB_HEADLESS"); headless && *headless)
      return false;
   const char* x11 = std::getenv("DISPLAY");
   const char* wayland = std::getenv("WAYLAND_DISPLAY");
   return (x11 && *x11) || (wayland && *wayland);
}

// Starts xdg-open on one target and reaps it in the background; outcome, when given, hears
// whether it handed the target on.
bool launchOpener(std::string target, const std::function<void(bool)>& outcome = {})
{
   if (target.empty() || !onDesktop()) {
      if (outcome)
         outcome(false);
      return false;
   }
   // A target that looks like an option would be read as one.
   if (target[0] == '-')
      target.insert(0, "./");
   char program[] = "xdg-open";
   char* argv[] = {program, target.data(), nullptr};
   pid_t pid = 0;
   if (const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ); error != 0) {
      std::printf("NSWorkspace: no browser or viewer could be started for %s (xdg-open: %s)\n", target.c_str(),
                  std::strerror(error));
      std::fflush(stdout);
      if (outcome)
         outcome(false);
      return false;
   }
   // xdg-open ends once it has handed the target on; a failure there means nothing could
   // show it.
   std::thread([pid, target, outcome] {
      int status = 0;
      // When waitpid itself fails there is no exit status to judge by, so the target counts as
      // handed on and nothing is printed.
      const bool handedOn = waitpid(pid, &status, 0) != pid || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
      if (!handedOn) {
         std::printf("NSWorkspace: no browser or viewer could be started for %s (xdg-open %s %d)\n", target.c_str(),
                     WIFEXITED(status) ? "ended with" : "died of signal",
                     WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
         std::fflush(stdout);
      }
      if (outcome)
         outcome(handedOn);
   }).detach();
   return true;
}

} // namespace

NSWorkspace* NSWorkspace::sharedWorkspace()
{
   // Never destroyed: callers may use it while the process ends.
   static NSWorkspace* const workspace = new NSWorkspace;
   return workspace;
}

void NSWorkspace::record(eRequest kind, std::vector<std::string> targets)
{
   std::lock_guard<std::mutex> hold(mutex_);
   requests_.push_back({kind, std::move(targets)});
}

void NSWorkspace::activateFileViewerSelectingURLs(const std::vector<NSURL>& urls, const std::function<void(bool)>& outcome)
{
   std::vector<std::string> targets;
   for (const NSURL& url : urls)
      targets.push_back(url.absoluteString());
   record(eRevealFiles, targets);
   if (urls.empty()) {
      if (outcome)
         outcome(false);
      return;
   }
   std::string folder = urls.front().path();
   // "/home/a/b.txt" becomes "/home/a". For "/b.txt" the slash is at 0, so one character is kept
   // and the folder is "/" rather than an empty string, which launchOpener would refuse.
   const size_t slash = folder.find_last_of('/');
   if (slash != std::string::npos)
      folder.erase(slash == 0 ? 1 : slash);
   launchOpener(folder, outcome);
}

bool NSWorkspace::openURL(const NSURL& url, const std::function<void(bool)>& outcome)
{
   record(eOpenURL, {url.absoluteString()});
   return launchOpener(url.absoluteString(), outcome);
}

bool NSWorkspace::openFile(const std::string& path, const std::function<void(bool)>& outcome)
{
   record(eOpenFile, {path});
   return launchOpener(path, outcome);
}

std::vector<NSWorkspace::Request> NSWorkspace::requests() const
{
   // The copy is made under the lock, so the caller can walk it while other threads go on
   // recording.
   std::lock_guard<std::mutex> hold(mutex_);
   return requests_;
}

void NSWorkspace::clearRequests()
{
   std::lock_guard<std::mutex> hold(mutex_);
   requests_.clear();
}

NSImage* NSWorkspace::iconForFile(const std::string&) const
{
   return nullptr;
}
