/*
 * A lock taken through wait and given back through release.
 */
#pragma once

#include "OS/iWaitable.h"

// Process-private recursive mutex.
class iMutex : public iWaitable
{
public:
   unsigned wait(unsigned int milliseconds) override = 0;
   // Needed once per successful wait.
   virtual void release() = 0;
};
