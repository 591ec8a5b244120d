/*
 * Implements a marker's custom values, the definitions of those values, and the comparison of two
 * markers. Values live in each cue as a list of pairs, while definitions are shared by the project
 * through a JSON file in its folder.
 */
#include "outside/editing/Cue.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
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

namespace {

LightweightString<wchar_t> markerAttributesFile()
{
   return Zb::CurrentProject::getFolder() + L"MarkerAttributes.json";
}

} // namespace

std::vector<LogAttribute> Cue::getCustomMetadataDefinitions()
{
   // The file's existence decides, not what it holds, so a saved empty list does not fall back to
   // the project's attributes.
   if (OS()->fileMgr()->fileExists(markerAttributesFile()))
      return LogAttribute::load(markerAttributesFile());
   return Zb::CurrentProject::getCustomAttributes();
}

bool Cue::setCustomMetadataDefinitions(const std::vector<LogAttribute>& definitions)
{
   return LogAttribute::save(markerAttributesFile(), definitions);
}

bool Cue::operator!=(const Cue& other) const
{
   // The comment counts are compared here so that the loop below can index both lists. Custom
   // values compare in order: the same pairs set in another order make the cues differ.
   if (name_ != other.name_ || comment_ != other.comment_ || flags_ != other.flags_ || time_ != other.time_ ||
       outTime_ != other.outTime_ || colour_ != other.colour_ || reviewUser_ != other.reviewUser_ ||
       reviewTime_ != other.reviewTime_ || custom_ != other.custom_ || comments_.size() != other.comments_.size())
      return true;
   for (size_t i = 0; i < comments_.size(); ++i)
      if (comments_[i].text != other.comments_[i].text)
         return true;
   return false;
}
