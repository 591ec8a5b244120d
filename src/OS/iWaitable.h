#pragma once

#include "OS/iObject.h"

// Wait results of every waitable object. Time-outs are in milliseconds; kWaitForever waits
// without limit and 0 tests without waiting.
namespace Zb {
enum eWaitResult : unsigned
{
   eWaitTimedOut = 1,
   eWaitFailed = 2,
   eWaitSignalled = 3
};
constexpr unsigned kWaitForever = 0xFFFFFFFFu;
} // namespace Zb

class iWaitable : public iObject
{
public:
   virtual unsigned wait(unsigned int milliseconds) = 0;
};
