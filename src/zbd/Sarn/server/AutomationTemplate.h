#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "outside/editing/LogType.h"

#include <cstdint>

namespace ZbSarn {

// A server-side job a client may start on items of the kinds of its triggers.
struct AutomationTemplate
{
   // The item kinds a template may run on.
   enum eTrigger : uint32_t
   {
      eClips = 1,
      eSequences = 2,
      eLogEntries = 4,
      eMediaSpaces = 8,
      eProjects = 16,
      eFiles = 32,
      eImages = 64
   };

   AutomationTemplate() = default;
   AutomationTemplate(const LightweightString<wchar_t>& name, const Zb::UUID& id) : name_(name), id_(id) {}

   bool valid() const { return triggers_ != 0; }
   bool isTriggeredBy(eTrigger trigger) const { return (triggers_ & trigger) != 0; }
   // Clips (log types 1, 16, 1024) and sequences (2); false for any other log type.
   bool isTriggeredBy(eLogType type) const;
   // The bit of a server trigger name ("clips" ...), exact; 0 for any other name.
   static uint32_t triggerFromString(const LightweightString<char>& name);

   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> notes_;
   Zb::UUID id_;
   uint32_t triggers_ = 0;
};

} // namespace ZbSarn
