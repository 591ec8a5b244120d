#pragma once

#include "platform/Foundation/NSNotification.h"
#include "platform/PlatformExport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The shared workspace's notification centre, for the volume notifications.
//
// While the centre has observers, a mount-table watcher (a thread polling
// /proc/self/mountinfo for changes) compares the mount points of the volumes (as the volume
// calls of CoreServices count them) with those it saw before and posts one "did mount" or
// "did unmount" notification per change, with the mount point under "NSDevicePath" in the
// user information. Linux gives no notice before an unmount, so the watcher never posts "will
// unmount"; tests feed any of the three with postNotificationOnMainThread, as the watcher does.
//
// As on the platform, the workspace posts on the main thread: a posted notification is run on
// the main thread's run loop (CFRunLoopGetMain) and reaches the observers only while that loop
// runs. Observers may be added and removed on any thread; an observer removed before a
// notification reaches it is not called with it. Exported so that the tests of programs over
// HostOS can see whether the OS layer listens.
extern const char* const NSWorkspaceDidMountNotification;
extern const char* const NSWorkspaceWillUnmountNotification;
extern const char* const NSWorkspaceDidUnmountNotification;

class PLATFORM_API NSWorkspaceNotificationCenter
{
public:
   using Block = std::function<void(const NSNotification&)>;

   // [[NSWorkspace sharedWorkspace] notificationCenter]; lives as long as the process.
   static NSWorkspaceNotificationCenter* sharedCenter();

   // `observer` only identifies the registration, for removeObserver. A null name or block is ignored.
   void addObserver(const void* observer, const char* name, Block block);
   // Removes every registration of `observer`.
   void removeObserver(const void* observer);
   // Calls, on the calling thread, each observer of the notification's name in the order they
   // were added.
   void postNotification(const NSNotification& notification);
   // Queues postNotification on the main thread's run loop.
   void postNotificationOnMainThread(NSNotification notification);

   // Whether the mount-table watcher runs (it does while there are observers).
   bool isWatchingMountTable() const;

private:
   struct Registration
   {
      uint64_t id;
      const void* observer;
      std::string name;
      Block block;
   };

   NSWorkspaceNotificationCenter() = default;

   bool isRegistered(uint64_t id) const;
   void startWatcher();
   void stopWatcher();
   // Runs on the watcher's thread until stopFd is signalled; `known` is the table as last seen.
   void watchMountTable(int stopFd, int table, std::set<std::string> known);

   mutable std::mutex lock_;
   std::vector<Registration> registrations_;
   uint64_t nextId_ = 1;

   // Serialises the watcher's start and stop; never taken by the watcher itself.
   mutable std::mutex lifecycle_;
   struct Watcher;
   Watcher* watcher_ = nullptr;
};
