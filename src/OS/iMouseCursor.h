#pragma once

#include "OS/iObject.h"

#include <cstdint>

// A pointer shape made by the window manager; made current with
// iWindowManager::setMouseCursor. Immutable after creation.
class iMouseCursor : public iObject
{
public:
   // Stock shapes. Each resize shape has three values, which all give the same cursor; any
   // value not listed gives the arrow.
   enum eStockCursor : int32_t
   {
      eSizeWE = 1,
      eSizeWE2 = 2,
      eSizeWE3 = 3,
      eSizeNS = 4,
      eSizeNS2 = 5,
      eSizeNS3 = 6,
      eSizeNESW = 7,
      eSizeNESW2 = 8,
      eSizeNESW3 = 9,
      eSizeNWSE = 10,
      eSizeNWSE2 = 11,
      eSizeNWSE3 = 12,
      eNotAllowed = 14,
      eIBeam = 15
   };

   ~iMouseCursor() override = default;
};
