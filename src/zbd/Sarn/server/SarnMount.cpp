/*
 * Makes platform mounts on a background thread and lets other threads wait for the result. Each
 * Mount is attempted or abandoned once, whichever comes first, and either way its event is set,
 * which releases those waiting in mountLocation.
 */
#include "zbd/Sarn/server/SarnMount.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "OSPrivate/OSPrivate.h"

namespace ZbSarn {

Mount::Mount(const MountPointArgs& args, const LightweightString<wchar_t>& structureType)
   : mounted_(OS()->threadMgr()->createEvent(true, false, nullptr)), args_(args), structureType_(structureType)
{
}

Mount::~Mount() = default;

void Mount::mount()
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      if (attempted_)
         return;
      attempted_ = true;
   }
   // The facade is asked without the lock: unmount and abandon must not wait for it.
   const Zb::Ptr<iMount> made = OSPrivate()->mounts()->mount(args_);
   bool undo = false;
   {
      std::lock_guard<std::mutex> hold(lock_);
      // An unmount that came during the platform call found nothing to undo, so the new mount is
      // undone here instead of being stored.
      undo = unmounted_;
      if (!undo)
         platformMount_ = made;
   }
   if (undo && made)
      made->unmount();
   // Set only after the result is stored, so that a woken waiter finds it.
   mounted_->set();
}

void Mount::abandon()
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      if (attempted_)
         return;
      attempted_ = true;
   }
   mounted_->set();
}

LightweightString<wchar_t> Mount::mountLocation()
{
   // There is no timeout: this returns only once mount has finished or abandon was called.
   mounted_->wait(Zb::kWaitForever);
   Zb::Ptr<iMount> platform;
   {
      std::lock_guard<std::mutex> hold(lock_);
      platform = platformMount_;
   }
   return platform ? platform->mountLocation() : LightweightString<wchar_t>();
}

bool Mount::isAcceptable(const LightweightString<wchar_t>& path)
{
   // For these structure types only the two spellings shown pass; "Mxf" is refused.
   if (structureType_ == L"cobaltstyle" || structureType_ == L"cobaltshare")
      return path.endsWith(L"mxf") || path.endsWith(L"MXF");
   return true;
}

void Mount::unmount()
{
   // Keeps a mount not yet begun from being made later, and frees its waiters.
   abandon();
   Zb::Ptr<iMount> platform;
   {
      std::lock_guard<std::mutex> hold(lock_);
      unmounted_ = true;
      platform = platformMount_;
   }
   if (platform)
      platform->unmount();
}

MountThread::MountThread() : BasicThread("ZbSarn::Connection::MountThread", 1)
{
}

MountThread::~MountThread()
{
   // Ended while list_ still exists, because the thread reads it.
   stop();
}

void MountThread::start(const std::vector<MountPointInfo>& list)
{
   // The thread reads list_ without a lock, so it has to end before the list is replaced.
   stop();
   if (&list != &list_)
      list_ = list;
   startThread();
}

void MountThread::stop()
{
   endThread();
   // Mounts already attempted are unaffected; the others are released from waiting.
   abandonRest();
}

void MountThread::threadFn()
{
   OSPrivate()->mounts()->getMounts(); // asked as the platform wants; not used
   for (const MountPointInfo& entry : list_) {
      // Checked between entries, so a mount under way is finished first.
      if (isEnding())
         return;
      if (Mount* mount = dynamic_cast<Mount*>(entry.mount_.get()))
         mount->mount();
   }
}

void MountThread::abandonRest()
{
   for (const MountPointInfo& entry : list_)
      if (Mount* mount = dynamic_cast<Mount*>(entry.mount_.get()))
         mount->abandon();
}

} // namespace ZbSarn
