#pragma once

#include <cstdint>

// The kind of a logged item of the editing engine, a bit each.
enum eLogType : int32_t
{
   eLogNone = 0,
   eLogClip = 1,
   eLogSequence = 2,
   eLogSubclip = 16,
   eLogDocument = 1024
};
