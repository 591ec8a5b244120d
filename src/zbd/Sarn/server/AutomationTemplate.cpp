/*
 * Maps log types and server trigger names onto the trigger bits that decide which kinds of item a
 * template is offered for.
 */
#include "zbd/Sarn/server/AutomationTemplate.h"

namespace ZbSarn {

bool AutomationTemplate::isTriggeredBy(eLogType type) const
{
   if (type == eLogClip || type == eLogSubclip || type == eLogDocument)
      return isTriggeredBy(eClips);
   if (type == eLogSequence)
      return isTriggeredBy(eSequences);
   return false;
}

uint32_t AutomationTemplate::triggerFromString(const LightweightString<char>& name)
{
   static const std::pair<const char*, eTrigger> kNames[] = {
      {"clips", eClips},       {"sequences", eSequences}, {"log_entries", eLogEntries}, {"media_spaces", eMediaSpaces},
      {"projects", eProjects}, {"files", eFiles},         {"images", eImages},
   };
   for (const auto& [text, bit] : kNames)
      if (name == text)
         return bit;
   // An unknown name adds no bit when several are joined: "clips" with an unknown name gives 1.
   return 0;
}

} // namespace ZbSarn
