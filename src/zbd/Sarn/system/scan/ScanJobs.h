#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "zbd/Sarn/server/RemoteMediaFile.h"
#include "zbd/Sarn/system/ServerJobQueue.h"

#include <atomic>
#include <vector>

namespace ZbSarn {
class Clip;
class Document;
class Server;
} // namespace ZbSarn

// A scan of server storage. A submitted scan follows the server's bus notices (heard on
// the bus thread, which writes the status and flags; update reads them on "Sarn Tasks"); a
// scan rebuilt from its file polls the server's status instead.
class ScanJobBase : public iServerJob
{
public:
   enum eType
   {
      eQuick = 0,
      eNormal = 1,
      eFull = 2
   };

   explicit ScanJobBase(eType type);
   explicit ScanJobBase(const Zb::Ptr<JSON::Element>& saved);
   ~ScanJobBase() override;

   int submit(Zb::Ptr<iTaskLog> log) override;
   int update(Zb::Ptr<iTaskLog> log) override;
   LightweightString<wchar_t> getTitle() const override { return description_; }
   bool isAbortable() const override { return true; }
   Zb::UUID getID() const override { return jobID_; }
   LightweightString<wchar_t> asJSON() const override;

   // The request body; empty when there is nothing to scan.
   virtual LightweightString<wchar_t> buildScanRequest() const = 0;
   virtual int getScanEndPoint() const = 0;
   virtual LightweightString<wchar_t> getJobType() const = 0;

   eType getType() const { return type_; }
   int getStatus() const { return status_.load(); }
   // Reads a status reply (body and HTTP status, 0 for no reply) into the job's result.
   int readStatusReply(const Zb::Ptr<JSON::Element>& json, int httpStatus, const Zb::Ptr<iTaskLog>& log);
   // The bus listener; answers 0.
   int handleAMQPMessage(const NotifyMsg& message);

   static ZbSarn::Server& server();
   // The user name of the connection's credentials.
   static LightweightString<wchar_t> userName();

protected:
   Zb::UUID jobID_;
   LightweightString<wchar_t> description_;

private:
   void releaseListener();

   LightweightString<char> lastState_;
   eType type_ = eQuick;
   Zb::Ptr<iTaskLog> log_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   std::atomic<int> status_{0};
   std::atomic<bool> proxiesPending_{false};
   std::atomic<bool> scanRunning_{false};
};

// Names of scan types: "quick", "normal", "full"; empty for others.
LightweightString<char> asString(ScanJobBase::eType type);
// The display text of a scan type: 0 resource 13743, 1 10009, 2 13744; empty otherwise.
LightweightString<wchar_t> getDisplayString(ScanJobBase::eType type);
ScanJobBase::eType scanTypeFromString(const LightweightString<char>& text);

// A rescan of one server clip or document's media files. Saved as "ScanAsset".
class ScanAssetJob : public ScanJobBase
{
public:
   ScanAssetJob(const Zb::Ptr<ZbSarn::Clip>& clip, eType type);
   ScanAssetJob(const Zb::Ptr<ZbSarn::Document>& document, eType type);
   explicit ScanAssetJob(const Zb::Ptr<JSON::Element>& saved) : ScanJobBase(saved) {}

   LightweightString<wchar_t> buildScanRequest() const override;
   int getScanEndPoint() const override;
   LightweightString<wchar_t> getJobType() const override { return L"ScanAsset"; }
   const std::vector<ZbSarn::RemoteMediaFile>& getFiles() const { return files_; }

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

private:
   std::vector<ZbSarn::RemoteMediaFile> files_;
};

// A scan of one media-space folder (the whole space for an empty path). Saved as
// "ScanMediaSpace".
class ScanMediaSpaceJob : public ScanJobBase
{
public:
   ScanMediaSpaceJob(const MediaSpaceFolder& folder, eType type);
   explicit ScanMediaSpaceJob(const Zb::Ptr<JSON::Element>& saved) : ScanJobBase(saved) {}

   // Asks the server to stop scanning the folder's media space.
   bool abort() override;
   LightweightString<wchar_t> buildScanRequest() const override;
   int getScanEndPoint() const override;
   LightweightString<wchar_t> getJobType() const override { return L"ScanMediaSpace"; }
   const MediaSpaceFolder& getFolder() const { return folder_; }

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

private:
   MediaSpaceFolder folder_;
};
