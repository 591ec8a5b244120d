#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"

namespace Zb {

// The platform's per-thread initialiser of its component runtime. This platform has no
// such runtime, so the object holds nothing; it is made because the editor's threads ask
// for one before they use platform components. create() is recorded in the journal with
// the threading style.
class UTILITY_API ComInitialisor : public iObject
{
public:
   // threadingStyle: 0 multi-threaded, 1 apartment.
   static Zb::Ptr<ComInitialisor> create(int threadingStyle);

   int threadingStyle() const { return threadingStyle_; }

   ~ComInitialisor() override;

private:
   explicit ComInitialisor(int threadingStyle);

   int threadingStyle_;
};

} // namespace Zb
