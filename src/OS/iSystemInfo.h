#pragma once

#include "OS/LightweightString.h"
#include "OS/iObject.h"

#include <cstdint>
#include <vector>

// Questions about the machine: processors, monitors, memory, the computer's name, the
// operating system's and OpenGL's versions.
class iSystemInfo : public iObject
{
public:
   // Top-left origin: y grows downwards from the top of the main screen. In points.
   struct Rect
   {
      int32_t left = 0;
      int32_t top = 0;
      int32_t right = 0;
      int32_t bottom = 0;
   };

   struct MonitorInfo
   {
      Rect monitor;
      Rect workArea; // the whole monitor on this platform
      bool primary = false;
      LightweightString<wchar_t> name; // left empty
      float scale = 1.0f;              // backing scale factor: 2.0 on high-density screens
   };

   // In bytes. Fields the platform does not report stay zero.
   struct MemoryInfo
   {
      uint64_t memoryLoad = 0;
      uint64_t totalPhysical = 0;
      uint64_t availablePhysical = 0;
      uint64_t wired = 0;
      uint64_t residentSize = 0; // of this process
      uint64_t totalPageFile = 0;
      uint64_t availablePageFile = 0;
      uint64_t virtualSize = 0; // of this process
      uint64_t availableVirtual = 0;
   };

   ~iSystemInfo() override = default;

   virtual int getNumberOfProcessors() const = 0;
   // Appends one entry per screen, keeping what is there; returns the number of screens.
   // For the main thread.
   virtual uint16_t getMonitorInfo(std::vector<MonitorInfo>& monitors) const = 0;
   virtual MemoryInfo getMemoryInfo() const = 0;
   // The host name up to its first '.'.
   virtual LightweightString<wchar_t> getComputerName() const = 0;
   virtual LightweightString<wchar_t> getOSVersion() const = 0;
   virtual LightweightString<wchar_t> getGraphicsDriverVendor() const = 0;
   virtual LightweightString<wchar_t> getOpenGLVersion() const = 0;
   virtual float getUserUIScale() const = 0;
   virtual LightweightString<char> getVariable(const LightweightString<char>& section, const LightweightString<char>& name,
                                               LightweightString<char> defaultValue) const = 0;
   virtual int getIntegerVariable(const LightweightString<char>&, const LightweightString<char>&,
                                  LightweightString<char>) const
   {
      return -1;
   }
};
