/*
 * Abstract interfaces for finding processes and acting on them: the manager hands out iProcess
 * objects by ID or name, and callers ask those for dumps or pass them events.
 */
#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/iObject.h"

#include <cstdint>
#include <vector>

class InterProcessEvent;

class iProcess : public iObject
{
public:
   struct DumpFileContext
   {
   };

   virtual uint32_t getID() const = 0;
   virtual LightweightString<wchar_t> getName() const = 0;
   virtual void writeDumpFile(LightweightString<wchar_t> path, const DumpFileContext& context) = 0;
   virtual void createMiniDump(const DumpFileContext& context) = 0;
   virtual void handleEvent(const InterProcessEvent& event) = 0;
};

class iProcessManager : public iObject
{
public:
   struct RunningProcess
   {
      LightweightString<wchar_t> name;
      // Stays -1 until filled in; check it before comparing with the unsigned IDs used elsewhere,
      // where -1 converts to 4294967295.
      int32_t pid = -1;
      LightweightString<wchar_t> executablePath;
      LightweightString<wchar_t> bundlePath;
   };

   virtual Zb::Ptr<iProcess> getProcess(unsigned int id) const = 0;
   virtual Zb::Ptr<iProcess> getProcess(LightweightString<wchar_t> name) const = 0;
   // A manager that does not override this answers with an empty list, so empty does not prove
   // that nothing is running.
   virtual std::vector<RunningProcess> getRunningProcesses() const { return {}; }
   virtual Zb::Ptr<iProcess> getCurrentProcess() const = 0;
   virtual uint32_t getCurrentProcessID() const = 0;
   // Null when another process holds the guard of that name (or its file cannot be made).
   virtual Zb::Ptr<iObject> createMultiInstanceProcessGuard(const char* name) const = 0;
};
