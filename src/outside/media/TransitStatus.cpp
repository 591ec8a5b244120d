/*
 * Holds two independent atomic state values that any thread may read or set without a lock, and
 * journals the transport calls.
 */
#include "outside/media/TransitStatus.h"

#include "outside/utility/Journal.h"

#include <string>

TransitStatus* TransitStatus::manager()
{
   static TransitStatus* const transport = [] {
      Journal::record("TransitStatus::manager");
      return new TransitStatus;
   }();
   return transport;
}

int TransitStatus::getState() const
{
   return state_;
}

int TransitStatus::getSecondState() const
{
   return secondState_;
}

void TransitStatus::setState(int state)
{
   state_ = state;
}

void TransitStatus::setSecondState(int state)
{
   secondState_ = state;
}

void TransitStatus::viewChanged(int page)
{
   Journal::record("TransitStatus::viewChanged", {std::to_string(page)});
}

void TransitStatus::stop()
{
   Journal::record("TransitStatus::stop");
   // Only the first state is reset; the second keeps its value until setSecondState changes it.
   state_ = 0;
}
