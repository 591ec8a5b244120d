#pragma once

#include "OS/ZbExport.h"

#include <atomic>

// The editor's machine configuration record. Of its fields the shell reads one flag, which
// among its other effects keeps the log panel's context hint from showing; clear until set.
class UTILITY_API ConfigurationManager
{
public:
   bool getMachineFlag() const { return machineFlag_.load(); }
   void setMachineFlag(bool on) { machineFlag_.store(on); }

private:
   std::atomic<bool> machineFlag_{false};
};

// The process's record.
UTILITY_API ConfigurationManager& theConfigurationManager();
