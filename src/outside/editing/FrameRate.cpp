#include "outside/editing/FrameRate.h"

namespace Zb {

FrameRate getBaseFrameRate(FrameRate rate)
{
   switch (rate) {
   case eFrameRate23_976:
      return eFrameRate24;
   case eFrameRate29_97:
      return eFrameRate30;
   case eFrameRate59_94:
      return eFrameRate60;
   default:
      return rate;
   }
}

} // namespace Zb
