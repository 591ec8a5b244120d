#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iThreadEvent.h"
#include "OSPrivate/MountPointArgs.h"
#include "OSPrivate/iMount.h"
#include "edit/MountPointInfo.h"
#include "outside/utility/BasicThread.h"

#include <mutex>
#include <vector>

namespace ZbSarn {

// The mount of one media space, made when the list of media spaces is built and mounted at
// most once, by the mount thread. mountLocation() waits until the attempt has run or was
// abandoned (the thread ended before reaching it, the list was replaced, the space was
// deleted), so its waiters are always released; an abandoned mount stays empty.
class Mount : public iMount
{
public:
   Mount(const MountPointArgs& args, const LightweightString<wchar_t>& structureType);
   ~Mount() override;

   // Waits for the mount attempt; the local folder, or empty when there is none.
   LightweightString<wchar_t> mountLocation() override;
   // For the structure types "cobaltstyle" and "cobaltshare" only files ending in "mxf" or "MXF".
   bool isAcceptable(const LightweightString<wchar_t>& path) override;
   // Unmounts the platform mount, and abandons a mount not yet attempted.
   void unmount() override;

   // Asks the networking facade to mount the space; nothing after an earlier attempt or
   // abandon. Then releases the waiters.
   void mount();
   // Gives up a mount not yet attempted and releases its waiters.
   void abandon();

   const MountPointArgs& getArgs() const { return args_; }

private:
   Zb::Ptr<iThreadEvent> mounted_;
   Zb::Ptr<iMount> platformMount_;
   MountPointArgs args_;
   LightweightString<wchar_t> structureType_;
   std::mutex lock_; // guards platformMount_, attempted_ and unmounted_
   bool attempted_ = false;
   bool unmounted_ = false; // a mount finishing after unmount() is undone at once
};

// The connection's mount thread: mounts the spaces of its own copy of the list in order.
// Ending it, or starting it again with another list, abandons what it has not mounted.
class MountThread : public BasicThread
{
public:
   MountThread();
   ~MountThread() override;

   // Ends a running thread, then starts with a copy of list.
   void start(const std::vector<MountPointInfo>& list);
   // Ends the thread; the mounts it did not reach are abandoned.
   void stop();

private:
   void threadFn() override;
   void abandonRest();

   std::vector<MountPointInfo> list_;
};

} // namespace ZbSarn
