#pragma once

#include "OS/iObject.h"
#include "platform/CoreMedia/CMBlockBuffer.h"

#include <cstdint>

// One encoded frame: the sample's block buffer, kept retained, and where its bytes lie
// contiguously (inside the buffer, or in a copy of its own when the buffer is in pieces).
class CfSample : public iObject
{
public:
   // Retains blockBuffer.
   explicit CfSample(CMBlockBufferRef blockBuffer);
   ~CfSample() override;
   CfSample(const CfSample&) = delete;
   CfSample& operator=(const CfSample&) = delete;

   // Null when the bytes cannot be reached.
   char* getData() const { return data_; }
   uint32_t getLength() const { return length_; }

private:
   CMBlockBufferRef blockBuffer_;
   uint32_t length_;
   char* temporary_;
   char* data_ = nullptr;
};
