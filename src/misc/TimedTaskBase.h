#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/CriticalSection.h"

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

// A named task whose steps are timed: sections begin and end (scoped by TaskRecorder) and
// their times add up per section name. Sections nest per thread; any thread may time
// sections of one task at the same time.
class UTILITY_API TimedTaskBase : public iObject
{
public:
   explicit TimedTaskBase(const LightweightString<char>& name);
   ~TimedTaskBase() override;

   virtual LightweightString<char> getName() const;
   // Milliseconds spent in the ended sections of that name.
   virtual double getSectionTime(const char* name) const;
   // How many sections of that name have ended.
   virtual unsigned getSectionCount(const char* name) const;
   // A section begins on the calling thread.
   virtual void beginSection(const char* name);
   // The calling thread's innermost open section ends; nothing happens when it has none.
   virtual void endSection();

private:
   struct Open
   {
      std::thread::id thread;
      std::string name;
      uint64_t start; // 100 ns ticks
   };

   struct Total
   {
      double milliseconds = 0;
      unsigned count = 0;
   };

   LightweightString<char> name_;
   mutable CriticalSection lock_;
   std::vector<Open> open_;
   std::map<std::string, Total> totals_;
};
