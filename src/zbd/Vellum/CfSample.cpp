/*
 * Keeps a CoreMedia block buffer alive and presents its bytes as one contiguous range.
 */
#include "zbd/Vellum/CfSample.h"

CfSample::CfSample(CMBlockBufferRef blockBuffer)
   : blockBuffer_(blockBuffer)
{
   CFRetain(blockBuffer_);
   length_ = uint32_t(CMBlockBufferGetDataLength(blockBuffer_));
   // Used only when the block's data is in pieces; otherwise data_ points into the block itself.
   // Both must therefore live as long as data_ is read.
   temporary_ = new char[length_];
   if (CMBlockBufferAccessDataBytes(blockBuffer_, 0, length_, temporary_, &data_) != kCMBlockBufferNoErr)
      data_ = nullptr;
}

CfSample::~CfSample()
{
   CFRelease(blockBuffer_);
   delete[] temporary_;
}
