#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/iProcessManager.h"

class Process : public iProcess
{
public:
   explicit Process(uint32_t id, LightweightString<wchar_t> name = LightweightString<wchar_t>());

   uint32_t getID() const override;
   LightweightString<wchar_t> getName() const override;
   void writeDumpFile(LightweightString<wchar_t> path, const DumpFileContext& context) override;
   void createMiniDump(const DumpFileContext& context) override;
   void handleEvent(const InterProcessEvent& event) override;

   // Starting programs is not offered through processes: always null.
   static Zb::Ptr<iProcess> create(LightweightString<wchar_t> path, LightweightString<wchar_t> arguments);

private:
   uint32_t id_;
   LightweightString<wchar_t> name_;
};

// Holds a lock on a hidden file in the user's Documents folder for as long as it lives.
class MultiInstanceProcessGuard : public iObject
{
public:
   explicit MultiInstanceProcessGuard(int fd);
   ~MultiInstanceProcessGuard() override;

private:
   int fd_;
};

class ProcessManager : public iProcessManager
{
public:
   Zb::Ptr<iProcess> getProcess(unsigned int id) const override;
   Zb::Ptr<iProcess> getProcess(LightweightString<wchar_t> name) const override;
   std::vector<RunningProcess> getRunningProcesses() const override;
   Zb::Ptr<iProcess> getCurrentProcess() const override;
   uint32_t getCurrentProcessID() const override;
   Zb::Ptr<iObject> createMultiInstanceProcessGuard(const char* name) const override;
};
