#include "outside/editing/Cue.h"

#include "outside/editing/CurrentProject.h"

void Cue::setCustomMetadata(const LightweightString<char>& name, const LightweightString<wchar_t>& value)
{
   for (auto& entry : custom_) {
      if (entry.first == name) {
         entry.second = value;
         return;
      }
   }
   custom_.emplace_back(name, value);
}

std::vector<LogAttribute> Cue::getCustomMetadataDefinitions()
{
   return Zb::CurrentProject::getCustomAttributes();
}
