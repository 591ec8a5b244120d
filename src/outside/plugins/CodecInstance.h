#pragma once

#include "OS/PtrFwd.h"
#include "outside/plugins/MediaBufferImpl.h"
#include "outside/plugins/Surface.h"

// One working codec (a session of some coding engine) that the codec framework hands out
// to one user at a time: lock takes it, free hands it back.
class CodecInstance : public iObject
{
public:
   ~CodecInstance() override = default;

   // Takes the instance, waiting while another user has it; true once taken.
   virtual bool lock() = 0;
   // Hands the instance back.
   virtual void free() = 0;
   // Encodes one picture into a new media buffer, which `buffer` is set to: 1 when the
   // picture was accepted (the buffer is signalled once the frame is encoded), 3 when
   // nothing was compressed. Instances that do not encode compress nothing.
   virtual int compress(const Zb::Image::Surface& surface, Zb::Ptr<MediaBufferImpl>& buffer)
   {
      (void)surface;
      (void)buffer;
      return 3;
   }
   // Ends a stream: 2 when the instance has nothing held back to finish.
   virtual int endCompression() { return 2; }
};
