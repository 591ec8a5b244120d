#pragma once

#include "outside/toolkit/UIThreadCallback.h"

#include <functional>
#include <utility>

// Work a panel's own thread hands to the user-interface thread; it runs at that thread's
// next turn, so it checks itself whether what it works on still exists.
inline void onUIThread(std::function<void()> work)
{
   class Work : public iExecutableAction
   {
   public:
      explicit Work(std::function<void()> work) : work_(std::move(work)) {}
      void execute() override { work_(); }

   private:
      std::function<void()> work_;
   };
   executeInMainThread(Zb::Ptr<iExecutableAction>(new Work(std::move(work))));
}
