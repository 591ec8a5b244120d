#include "zbd/Sarn/system/AutomationJobs.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "misc/ResourceStrings.h"

AutomationJobBase::AutomationJobBase(const ZbSarn::AutomationTemplate& automation)
   : template_(automation), jobID_(OS()->utils()->generateUUID())
{
}

LightweightString<wchar_t> AutomationJobBase::getDescription() const
{
   return resourceStrW(13794) + L" (" + template_.name_ + L")";
}

Zb::Ptr<iServerJob> AutomationJobBase::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}
