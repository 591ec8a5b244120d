/*
 * Holds one process-wide manager and the single handler it owns, and journals the calls that reach
 * it. No input is passed to the handler here.
 */
#include "outside/media/MackieMCU.h"

#include "outside/utility/Journal.h"

namespace MackieMCU {

Handler::~Handler() = default;

void Manager::initAsync()
{
   Journal::record("MackieMCU::Manager::initAsync");
}

Manager* Manager::instance()
{
   static Manager* const manager = [] {
      Journal::record("MackieMCU::Manager::instance");
      return new Manager;
   }();
   return manager;
}

void Manager::setHandler(Handler* handler)
{
   const char* kind = !handler                                ? "null"
                      : dynamic_cast<StandardHandler*>(handler) ? "MackieMCU::StandardHandler"
                                                                : "handler";
   Journal::record("MackieMCU::Manager::setHandler", {kind});
   // Setting the current handler again must not delete it, or the manager would keep a dangling
   // pointer. Null just deletes the old one.
   if (handler != handler_) {
      delete handler_;
      handler_ = handler;
   }
}

} // namespace MackieMCU
