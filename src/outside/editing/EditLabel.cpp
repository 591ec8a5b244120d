#include "outside/editing/EditLabel.h"

EditLabel editLabFrom(int64_t start, int32_t scanMode, Zb::FrameRate rate, bool dropFrame)
{
   EditLabel label;
   label.start_ = start;
   label.rate_ = rate;
   label.scanMode_ = scanMode;
   label.dropFrame_ = dropFrame && (rate == Zb::eFrameRate29_97 || rate == Zb::eFrameRate59_94);
   return label;
}
