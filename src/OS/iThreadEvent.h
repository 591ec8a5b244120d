#pragma once

#include "OS/iWaitable.h"

// A flag threads wait on. Manual-reset events stay set until reset; auto-reset events are
// cleared by the waiter that sees them set, so each set releases one wait.
class iThreadEvent : public iWaitable
{
public:
   unsigned wait(unsigned int milliseconds) override = 0;
   virtual bool set() = 0;
   virtual bool reset() = 0;
};
