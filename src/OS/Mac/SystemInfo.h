#pragma once

#include "OS/iSystemInfo.h"

class NSScreen;

// The machine's answers from the platform. Keeps no state: safe to build while the OS object
// is being built, and every query but the monitors' may run on any thread.
class SystemInfo : public iSystemInfo
{
public:
   int getNumberOfProcessors() const override;
   uint16_t getMonitorInfo(std::vector<MonitorInfo>& monitors) const override;
   MemoryInfo getMemoryInfo() const override;
   LightweightString<wchar_t> getComputerName() const override;
   LightweightString<wchar_t> getOSVersion() const override;
   LightweightString<wchar_t> getGraphicsDriverVendor() const override;
   LightweightString<wchar_t> getOpenGLVersion() const override;
   float getUserUIScale() const override;
   LightweightString<char> getVariable(const LightweightString<char>& section, const LightweightString<char>& name,
                                       LightweightString<char> defaultValue) const override;

   // The monitors of those screens, appended in their order, with top-down coordinates taken
   // from the main screen's top edge; a null screen counts as an all-zero frame. Returns the
   // number of screens.
   static uint16_t describeScreens(const std::vector<NSScreen*>& screens, const NSScreen* mainScreen,
                                   std::vector<MonitorInfo>& monitors);
};
