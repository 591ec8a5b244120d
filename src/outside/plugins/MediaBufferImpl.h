#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iThreadEvent.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/iMemHolder.h"

// The buffer one encoded frame is written into: an encoder's output callback (on any
// thread) gives it memory and signals it written; the reader waits for the signal and
// then takes the memory. A buffer signalled without memory holds a frame that failed.
class PLUGINS_API MediaBufferImpl : public iObject
{
public:
   MediaBufferImpl();
   ~MediaBufferImpl() override;

   // Null until the writer gives memory, and for a failed frame.
   Zb::Ptr<iMemHolder> getMemory() const;
   void setMemory(const Zb::Ptr<iMemHolder>& memory);

   // Marks the buffer written and wakes its readers; later calls change nothing.
   void signalWrite();
   bool isWritten() const;
   // True once the buffer is written, waiting at most milliseconds (Zb::kWaitForever
   // waits without limit).
   bool waitForWrite(unsigned milliseconds) const;

private:
   mutable CriticalSection lock_;
   Zb::Ptr<iMemHolder> memory_;
   bool written_ = false;
   Zb::Ptr<iThreadEvent> writtenEvent_;
};
