#include "OS/Mac/DragManager.h"

#include "OS/Ptr.h"

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

DragManager* DragManager::instance()
{
   static DragManager manager;
   return &manager;
}

DragManager::~DragManager()
{
   removeReleaseTap();
}

CGEventRef DragManager::mouseReleaseHandler(CGEventTapProxy, CGEventType, CGEventRef event, void*)
{
   DragManager* manager = instance();
   if (!manager->waitForFiles(manager->theOne))
      printf("DragManager::mouseReleaseHandler() : files not available after %lld ms\n",
             static_cast<long long>(manager->releaseWaitBound_.count()));
   return event;
}

bool DragManager::installReleaseTap()
{
   // One drag at a time: a tap left by an earlier drag must not wait a second time.
   removeReleaseTap();
   tap_ = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionListenOnly,
                           CGEventMaskBit(kCGEventLeftMouseUp), &DragManager::mouseReleaseHandler, nullptr);
   if (!tap_)
      return false;
   tapSource_ = CFMachPortCreateRunLoopSource(kCFAllocatorDefault, tap_, 0);
   if (tapSource_)
      CFRunLoopAddSource(CFRunLoopGetCurrent(), tapSource_, kCFRunLoopCommonModes);
   CGEventTapEnable(tap_, true);
   return true;
}

void DragManager::removeReleaseTap()
{
   if (tapSource_) {
      CFRunLoopRemoveSource(CFRunLoopGetCurrent(), tapSource_, kCFRunLoopCommonModes);
      CFRelease(tapSource_);
      tapSource_ = nullptr;
   }
   if (tap_) {
      CFMachPortInvalidate(tap_);
      CFRelease(tap_);
      tap_ = nullptr;
   }
}

bool DragManager::waitForFiles(const std::vector<Zb::Ptr<iFileHolder>>& holders) const
{
   if (holders.empty())
      return true;

   // A holder may wait for a background task without end: the waits run on a helper thread so
   // that the main thread, which holds the release back meanwhile, waits only up to the bound.
   struct Wait
   {
      std::mutex mutex;
      std::condition_variable finished;
      bool done = false;
   };
   auto wait = std::make_shared<Wait>();
   std::thread([wait, held = holders]() mutable {
      for (const Zb::Ptr<iFileHolder>& holder : held)
         if (holder)
            holder->waitForAvailability();
      // Released before the main thread hears of it: a holder's code may live in a plug-in
      // that is unloaded once the drag is over.
      held.clear();
      std::lock_guard<std::mutex> guard(wait->mutex);
      wait->done = true;
      wait->finished.notify_all();
   }).detach();

   std::unique_lock<std::mutex> lock(wait->mutex);
   return wait->finished.wait_for(lock, releaseWaitBound_, [&wait] { return wait->done; });
}
