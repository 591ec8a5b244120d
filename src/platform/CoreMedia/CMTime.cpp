/*
 * Defines the shared time constants and builds valid times from a value and positive timescale.
 */
#include "platform/CoreMedia/CMTime.h"

const CMTime kCMTimeInvalid = {0, 0, 0, 0};
const CMTime kCMTimeZero = {0, 1, kCMTimeFlags_Valid, 0};

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
   if (timescale <= 0)
      return kCMTimeInvalid;
   return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}
