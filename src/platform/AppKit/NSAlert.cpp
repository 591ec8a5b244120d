/*
 * Gets the answer to a modal alert from the installed responder or, without one, from the current
 * display back end. The responder is shared by the whole process and guarded by a mutex.
 */
#include "platform/AppKit/NSAlert.h"

#include "platform/AppKit/DisplayBackEnd.h"

#include <mutex>

namespace {

std::mutex& responderLock()
{
   static std::mutex* const lock = new std::mutex;
   return *lock;
}

NSAlert::Responder& installedResponder()
{
   static NSAlert::Responder* const responder = new NSAlert::Responder;
   return *responder;
}

} // namespace

void NSAlert::setResponder(Responder responder)
{
   std::lock_guard<std::mutex> hold(responderLock());
   installedResponder() = std::move(responder);
}

std::vector<std::string> NSAlert::buttons() const
{
   if (buttons_.empty())
      return {"OK"};
   return buttons_;
}

NSModalResponse NSAlert::runModal()
{
   Responder responder;
   {
      std::lock_guard<std::mutex> hold(responderLock());
      // Copied under the lock and called outside it, so a responder can call setResponder or run
      // another alert without deadlock.
      responder = installedResponder();
   }
   if (responder)
      return responder(*this);
   return DisplayBackEnd::current().runAlert(*this).value_or(NSModalResponseAbort);
}
