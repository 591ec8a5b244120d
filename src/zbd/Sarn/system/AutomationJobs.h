#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "outside/editing/Cue.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "zbd/Sarn/server/AutomationTemplate.h"
#include "zbd/Sarn/system/ServerJobQueue.h"

#include <atomic>
#include <vector>

// A run of an automation template on a selection: triggered once, then polled; the run's
// messages on the bus (heard on the bus thread) go to the task log. Saved as "Automation";
// a rebuilt job is a plain AutomationJobBase that polls and can be stopped.
class AutomationJobBase : public iServerJob
{
public:
   // Bits of the one-time lines written.
   enum
   {
      eErrorsLogged = 1,
      eWarningsLogged = 2,
      eQueuedLogged = 4,
      eStartLogged = 8,
      eBusMessageLogged = 0x10
   };

   explicit AutomationJobBase(const ZbSarn::AutomationTemplate& automation);
   explicit AutomationJobBase(const Zb::Ptr<JSON::Element>& saved);
   ~AutomationJobBase() override;

   int submit(Zb::Ptr<iTaskLog> log) override;
   int update(Zb::Ptr<iTaskLog> log) override;
   bool abort() override;
   LightweightString<wchar_t> getTitle() const override { return description_; }
   bool isAbortable() const override { return true; }
   Zb::UUID getID() const override { return jobID_; }
   LightweightString<wchar_t> asJSON() const override;

   // The trigger's body; empty when nothing is to be sent.
   virtual LightweightString<wchar_t> buildJobRequest() { return LightweightString<wchar_t>(); }

   // Reads a status reply (parsed body and HTTP status, 0 for no reply) into the result.
   int readStatusReply(const Zb::Ptr<JSON::Element>& reply, int httpStatus, const Zb::Ptr<iTaskLog>& log);
   int handleAMQPMessage(const NotifyMsg& message);
   void logEvents(const Zb::Ptr<iTaskLog>& log, unsigned bits);
   bool isLogged(unsigned bits) const { return (loggedFlags_.load() & bits) != 0; }
   const ZbSarn::AutomationTemplate& getTemplate() const { return template_; }

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

protected:
   ZbSarn::AutomationTemplate template_;
   Zb::Ptr<iTaskLog> log_;

private:
   LightweightString<wchar_t> description_;
   std::atomic<unsigned> loggedFlags_{0};
   Zb::UUID jobID_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};

// Clips, sequences, files and images of the selection.
class AssetAutomationJob : public AutomationJobBase
{
public:
   AssetAutomationJob(const ZbSarn::AutomationTemplate& automation,
                      const std::vector<iRemoteProjectSpace::AssetInstance>& assets)
      : AutomationJobBase(automation), assets_(assets)
   {
   }
   LightweightString<wchar_t> buildJobRequest() override;
   std::vector<iRemoteProjectSpace::AssetInstance> assets_;
};

// Markers of one edit; markers the server does not know are left out.
class MarkerAutomationJob : public AutomationJobBase
{
public:
   MarkerAutomationJob(const ZbSarn::AutomationTemplate& automation, const Cookie& edit, const std::vector<Cue>& cues)
      : AutomationJobBase(automation), edit_(edit), cues_(cues)
   {
   }
   LightweightString<wchar_t> buildJobRequest() override;
   const Cookie edit_;
   const std::vector<Cue> cues_;
};

class ProjectAutomationJob : public AutomationJobBase
{
public:
   ProjectAutomationJob(const ZbSarn::AutomationTemplate& automation, const std::vector<Cookie>& projects)
      : AutomationJobBase(automation), projects_(projects)
   {
   }
   LightweightString<wchar_t> buildJobRequest() override;
   const std::vector<Cookie> projects_;
};

class MediaSpaceAutomationJob : public AutomationJobBase
{
public:
   MediaSpaceAutomationJob(const ZbSarn::AutomationTemplate& automation, const std::vector<MediaSpaceFolder>& folders)
      : AutomationJobBase(automation), folders_(folders)
   {
   }
   LightweightString<wchar_t> buildJobRequest() override;
   const std::vector<MediaSpaceFolder> folders_;
};
