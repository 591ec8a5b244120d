#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "edit/MountPointInfo.h"
#include "outside/editing/Cue.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "zbd/Sarn/server/AutomationTemplate.h"
#include "zbd/Sarn/system/ServerJobQueue.h"

#include <vector>

// A server job that runs an automation template on a selection. Keeps copies of the
// template and of the selection and a job UUID of its own; makes no request when made.
class AutomationJobBase : public iServerJob
{
public:
   explicit AutomationJobBase(const ZbSarn::AutomationTemplate& automation);

   // Resource 13794, then " (", the template's name and ")".
   LightweightString<wchar_t> getDescription() const override;
   const ZbSarn::AutomationTemplate& getTemplate() const { return template_; }
   const Zb::UUID& getJobID() const { return jobID_; }

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

private:
   ZbSarn::AutomationTemplate template_;
   Zb::UUID jobID_;
};

class AssetAutomationJob : public AutomationJobBase
{
public:
   AssetAutomationJob(const ZbSarn::AutomationTemplate& automation,
                      const std::vector<iRemoteProjectSpace::AssetInstance>& assets)
      : AutomationJobBase(automation), assets_(assets)
   {
   }
   const std::vector<iRemoteProjectSpace::AssetInstance> assets_;
};

class MarkerAutomationJob : public AutomationJobBase
{
public:
   MarkerAutomationJob(const ZbSarn::AutomationTemplate& automation, const Cookie& item, const std::vector<Cue>& cues)
      : AutomationJobBase(automation), item_(item), cues_(cues)
   {
   }
   const Cookie item_;
   const std::vector<Cue> cues_;
};

class ProjectAutomationJob : public AutomationJobBase
{
public:
   ProjectAutomationJob(const ZbSarn::AutomationTemplate& automation, const std::vector<Cookie>& projects)
      : AutomationJobBase(automation), projects_(projects)
   {
   }
   const std::vector<Cookie> projects_;
};

class MediaSpaceAutomationJob : public AutomationJobBase
{
public:
   MediaSpaceAutomationJob(const ZbSarn::AutomationTemplate& automation, const std::vector<MediaSpaceFolder>& folders)
      : AutomationJobBase(automation), folders_(folders)
   {
   }
   const std::vector<MediaSpaceFolder> folders_;
};
