#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "outside/importexport/ExportVideo.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "zbd/Sarn/server/SarnID.h"
#include "zbd/Sarn/system/ServerJobQueue.h"

#include <vector>

namespace ZbSarn {

class Server;

// What the server copy jobs share: the title, the server's transfer id, posting the body the
// job builds and polling the copy until it ends. Not abortable; saved with "jobtype", "uuid"
// and "description" first.
class CopyJob : public iServerJob
{
public:
   int submit(Zb::Ptr<iTaskLog> log) override;
   int update(Zb::Ptr<iTaskLog> log) override;
   bool abort() override { return false; }
   LightweightString<wchar_t> getTitle() const override { return description_; }
   bool isAbortable() const override { return false; }
   Zb::UUID getID() const override { return transferID_; }
   // Called once the server reports the copy complete; nothing here. False when what the
   // completion must do failed, which ends the job failed.
   virtual bool handleCompletion(Zb::Ptr<iTaskLog> log);

protected:
   CopyJob() = default;
   explicit CopyJob(const LightweightString<wchar_t>& description) : description_(description) {}
   // The title and transfer id of a saved job.
   explicit CopyJob(const Zb::Ptr<JSON::Element>& saved);

   // The body of the copy request.
   virtual LightweightString<wchar_t> copyBody(const Zb::Ptr<iTaskLog>& log) const = 0;
   // Writes the saved keys up to "description".
   void writeCommon(JSON::Builder& builder, const char* jobType) const;

   LightweightString<wchar_t> description_;
   Zb::UUID transferID_;
};

// A server copy of assets (clips, whole or a frame range; files; images) into one media-space
// folder, or each back to its own place when the destination has no media-space uuid. Saved
// as "TransferMedia"; a rebuilt job is only polled. Driven by ServerJobQueue on "Sarn Tasks".
class TransferMediaJob : public CopyJob
{
public:
   // One asset to copy: the selected item and its server identity.
   struct SourceItem
   {
      SourceItem() = default;
      SourceItem(const iRemoteProjectSpace::AssetInstance& item, const TypedAssetID& id) : item_(item), id_(id) {}
      iRemoteProjectSpace::AssetInstance item_;
      TypedAssetID id_;
   };

   TransferMediaJob();
   TransferMediaJob(const std::vector<SourceItem>& items, const MediaSpaceFolder& destination,
                    const DatabaseID& destinationProject, bool keepSourceFolders);
   explicit TransferMediaJob(const Zb::Ptr<JSON::Element>& saved);

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

   LightweightString<wchar_t> asJSON() const override;

   // The frames a clip region covers: from the one nearest in up to the one before the frame
   // nearest out. False for a clip whose frame rate is unknown.
   static bool getRange(const AssetReference& region, int64_t& start, int64_t& end);

   // The body of the copy request.
   LightweightString<wchar_t> buildRequest(const Zb::Ptr<iTaskLog>& log) const;
   const std::vector<SourceItem>& getItems() const { return items_; }
   const MediaSpaceFolder& getDestination() const { return destination_; }
   DatabaseID getDestinationProject() const { return destinationProject_; }
   bool keepsSourceFolders() const { return keepSourceFolders_; }

   static Server& server();

protected:
   LightweightString<wchar_t> copyBody(const Zb::Ptr<iTaskLog>& log) const override { return buildRequest(log); }
   void writeItems(JSON::Builder& builder) const;

   MediaSpaceFolder destination_;
   DatabaseID destinationProject_;
   std::vector<SourceItem> items_;
   bool keepSourceFolders_ = false;
};

// A server copy of whole media-space folders into one folder. Saved as "TransferFolder".
class TransferFolderJob : public CopyJob
{
public:
   TransferFolderJob(const MediaSpaceFolder& source, const MediaSpaceFolder& destination, bool recursive);
   TransferFolderJob(const std::vector<MediaSpaceFolder>& sources, const MediaSpaceFolder& destination, bool recursive);
   explicit TransferFolderJob(const Zb::Ptr<JSON::Element>& saved);

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

   LightweightString<wchar_t> asJSON() const override;

   LightweightString<wchar_t> buildRequest() const;
   const std::vector<MediaSpaceFolder>& getSources() const { return sources_; }
   const MediaSpaceFolder& getDestination() const { return destination_; }
   bool isRecursive() const { return recursive_; }

private:
   LightweightString<wchar_t> copyBody(const Zb::Ptr<iTaskLog>&) const override { return buildRequest(); }

   std::vector<MediaSpaceFolder> sources_;
   MediaSpaceFolder destination_;
   bool recursive_ = false;
};

namespace TransferJobs {
// Posts the copy body; the server's "transfer" id of the first record, else an invalid id
// (the refusal's body written to the log).
Zb::UUID postCopy(const LightweightString<wchar_t>& body, const Zb::Ptr<iTaskLog>& log);
// Reads a copy status reply (the first record of root): 1 running, 4 complete, 5 failed, 0
// for no record. complete is called before 4 is answered.
int readCopyStatus(const Zb::Ptr<JSON::Element>& root, const Zb::Ptr<iTaskLog>& log, bool* complete);
// Polls the copy; readCopyStatus of the reply (0 when none).
int pollCopy(const Zb::UUID& transfer, const Zb::Ptr<iTaskLog>& log, bool* complete);
} // namespace TransferJobs

} // namespace ZbSarn
