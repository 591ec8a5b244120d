/*
 * Delivers volume notifications to registered blocks and runs a thread that watches the mount
 * table while there are registrations. The first registration starts the thread and removing the
 * last one stops and joins it. The thread compares sets of mount points and queues each difference
 * on the main run loop, where postNotification calls the matching blocks. The lock_ mutex guards
 * the registrations and is free while blocks run; lifecycle_ guards the watcher and is taken
 * before lock_ where both are needed.
 */
#include "platform/AppKit/NSWorkspaceNotificationCenter.h"

#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/CoreServices/Volumes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <utility>

const char* const NSWorkspaceDidMountNotification = "NSWorkspaceDidMountNotification";
const char* const NSWorkspaceWillUnmountNotification = "NSWorkspaceWillUnmountNotification";
const char* const NSWorkspaceDidUnmountNotification = "NSWorkspaceDidUnmountNotification";

namespace {

std::set<std::string> volumeMountPoints()
{
   std::set<std::string> points;
   FSRef root;
   // Volumes are asked for by position, starting at 1, until the call reports an error. A volume
   // whose path cannot be made is left out, but the count goes on.
   for (ItemCount index = 1;; ++index) {
      if (FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, nullptr, kFSVolInfoNone, nullptr, nullptr, &root) != noErr)
         break;
      UInt8 path[sizeof root.path];
      if (FSRefMakePath(&root, path, sizeof path) == noErr)
         points.insert(reinterpret_cast<const char*>(path));
   }
   return points;
}

NSNotification volumeNotification(const char* name, const std::string& path)
{
   return NSNotification{name, {{"NSDevicePath", path}}};
}

} // namespace

struct NSWorkspaceNotificationCenter::Watcher
{
   int stopFd = -1;
   std::thread thread;
};

NSWorkspaceNotificationCenter* NSWorkspaceNotificationCenter::sharedCenter()
{
   // Never destroyed: notifications may still be queued on the main loop at exit.
   static NSWorkspaceNotificationCenter* const center = new NSWorkspaceNotificationCenter;
   return center;
}

void NSWorkspaceNotificationCenter::addObserver(const void* observer, const char* name, Block block)
{
   if (!name || !block)
      return;
   // Held from the change of the list to the start of the thread, so that both are one step.
   // Otherwise a removal on another thread could stop a watcher that is not yet started, and it
   // would then run with no observers.
   std::lock_guard<std::mutex> life(lifecycle_);
   bool first;
   {
      std::lock_guard<std::mutex> hold(lock_);
      first = registrations_.empty();
      registrations_.push_back(Registration{nextId_++, observer, name, std::move(block)});
   }
   if (first)
      startWatcher();
}

void NSWorkspaceNotificationCenter::removeObserver(const void* observer)
{
   std::lock_guard<std::mutex> life(lifecycle_);
   std::vector<Registration> removed; // blocks are freed outside the lock
   bool last;
   {
      std::lock_guard<std::mutex> hold(lock_);
      // The partition must be stable: the registrations that stay keep the order they were added
      // in, which is the order postNotification calls them in.
      const auto keep = std::stable_partition(registrations_.begin(), registrations_.end(),
                                              [&](const Registration& r) { return r.observer != observer; });
      removed.assign(std::make_move_iterator(keep), std::make_move_iterator(registrations_.end()));
      registrations_.erase(keep, registrations_.end());
      last = !removed.empty() && registrations_.empty();
   }
   if (last)
      stopWatcher();
}

bool NSWorkspaceNotificationCenter::isRegistered(uint64_t id) const
{
   std::lock_guard<std::mutex> hold(lock_);
   return std::any_of(registrations_.begin(), registrations_.end(), [&](const Registration& r) { return r.id == id; });
}

void NSWorkspaceNotificationCenter::postNotification(const NSNotification& notification)
{
   // The blocks are copied so that lock_ is free while they run and they may add or remove
   // observers. With A, B and C registered, if A removes B, the check by id skips B and C is still
   // called.
   std::vector<std::pair<uint64_t, Block>> targets;
   {
      std::lock_guard<std::mutex> hold(lock_);
      for (const Registration& r : registrations_)
         if (r.name == notification.name)
            targets.emplace_back(r.id, r.block);
   }
   // An observer may remove itself or others while being called.
   for (auto& [id, block] : targets)
      if (isRegistered(id))
         block(notification);
}

void NSWorkspaceNotificationCenter::postNotificationOnMainThread(NSNotification notification)
{
   CFRunLoopPerformBlock(CFRunLoopGetMain(), kCFRunLoopDefaultMode,
                         [this, notification = std::move(notification)] { postNotification(notification); });
}

bool NSWorkspaceNotificationCenter::isWatchingMountTable() const
{
   std::lock_guard<std::mutex> hold(lifecycle_);
   return watcher_ != nullptr;
}

void NSWorkspaceNotificationCenter::startWatcher()
{
   const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
   if (stopFd < 0)
      return; // no watcher; fed notifications still arrive
   // The kernel flags a change of the mount table as an exceptional condition (POLLPRI) on
   // every open mountinfo file. The file is opened and the table read before this returns, so
   // every change made after the first observer was added is noticed.
   const int table = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
   watcher_ = new Watcher;
   watcher_->stopFd = stopFd;
   watcher_->thread = std::thread(
      [this, stopFd, table, known = volumeMountPoints()]() mutable { watchMountTable(stopFd, table, std::move(known)); });
}

void NSWorkspaceNotificationCenter::stopWatcher()
{
   if (!watcher_)
      return;
   // An eventfd takes eight-byte writes and stays readable until it is read, so the thread wakes
   // even if it was not yet in poll. The descriptor is closed only after the join, because the
   // thread polls it until then.
   const uint64_t one = 1;
   (void)!write(watcher_->stopFd, &one, sizeof one);
   watcher_->thread.join();
   close(watcher_->stopFd);
   delete watcher_;
   watcher_ = nullptr;
}

void NSWorkspaceNotificationCenter::watchMountTable(int stopFd, int table, std::set<std::string> known)
{
   while (true) {
      // If the table could not be opened its descriptor is negative; poll ignores such an entry,
      // and the thread just waits to be stopped.
      pollfd waits[2] = {{stopFd, POLLIN, 0}, {table, POLLPRI, 0}};
      const int ready = poll(waits, 2, -1);
      if (ready < 0) {
         if (errno == EINTR)
            continue;
         break;
      }
      if (waits[0].revents)
         break;
      if (!(waits[1].revents & (POLLPRI | POLLERR)))
         continue;
      // With "/" and "/a" known and "/" and "/b" found now, "/a" is posted as unmounted and then
      // "/b" as mounted. A change that leaves the set of mount points equal posts nothing.
      std::set<std::string> now = volumeMountPoints();
      for (const std::string& path : known)
         if (!now.count(path))
            postNotificationOnMainThread(volumeNotification(NSWorkspaceDidUnmountNotification, path));
      for (const std::string& path : now)
         if (!known.count(path))
            postNotificationOnMainThread(volumeNotification(NSWorkspaceDidMountNotification, path));
      known = std::move(now);
   }
   if (table >= 0)
      close(table);
}
