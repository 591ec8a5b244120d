#include "OS/Mac/ProcessManager.h"

Process::Process(uint32_t id, LightweightString<wchar_t> name)
   : id_(id), name_(name)
{
}

uint32_t Process::getID() const
{
   return id_;
}

LightweightString<wchar_t> Process::getName() const
{
   return name_;
}

void Process::writeDumpFile(LightweightString<wchar_t>, const DumpFileContext&)
{
}

void Process::createMiniDump(const DumpFileContext&)
{
}

void Process::handleEvent(const InterProcessEvent&)
{
}

Zb::Ptr<iProcess> Process::create(LightweightString<wchar_t>, LightweightString<wchar_t>)
{
   return {};
}

MultiInstanceProcessGuard::MultiInstanceProcessGuard(int fd)
   : fd_(fd)
{
}

MultiInstanceProcessGuard::~MultiInstanceProcessGuard() = default;

Zb::Ptr<iProcess> ProcessManager::getProcess(unsigned int) const
{
   return {};
}

Zb::Ptr<iProcess> ProcessManager::getProcess(LightweightString<wchar_t>) const
{
   return {};
}

std::vector<iProcessManager::RunningProcess> ProcessManager::getRunningProcesses() const
{
   return {};
}

Zb::Ptr<iProcess> ProcessManager::getCurrentProcess() const
{
   return {};
}

uint32_t ProcessManager::getCurrentProcessID() const
{
   return {};
}

Zb::Ptr<iObject> ProcessManager::createMultiInstanceProcessGuard(const char*) const
{
   return {};
}
