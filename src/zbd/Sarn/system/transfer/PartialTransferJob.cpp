/*
 * Restores clip regions used by sequences and, once the server copy is complete, has the sequences
 * filled with the new sections. The constructor for a new job notes the open project, its folder
 * and the selected sequences, while the base class posts and polls the copy. When the copy
 * completes, handleCompletion() either calls SequenceFill::offer() or, if another project is open
 * by then, saves the job among the jobs of the project it was started in. asJSON() and the
 * constructor for saved jobs must agree on their keys, and build() checks the saved folder before
 * any job is made from it.
 */
#include "zbd/Sarn/system/transfer/PartialTransferJob.h"

#include "outside/editing/EditInfo.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Log.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/system/transfer/SequenceFill.h"

#include <ctime>

namespace ZbSarn {

namespace {

// Strips trailing slashes so that folders can be compared as text: "/a/b//" becomes "/a/b". A lone
// "/" is kept, because the loop stops at one character.
LightweightString<wchar_t> withoutSlash(LightweightString<wchar_t> path)
{
   while (path.size() > 1 && path.endsWith(L"/"))
      path = path.substr(0, path.size() - 1);
   return path;
}

// A saved job may only write below the projects base or the local folders of remote
// project spaces.
bool isKnownProjectsFolder(const LightweightString<wchar_t>& folder)
{
   // The tests below compare text only, so a path with a parent step could begin with the right
   // folder and still lead out of it.
   if (folder.empty() || hasParentStep(folder))
      return false;
   const LightweightString<wchar_t> path = withoutSlash(folder);
   if (path == withoutSlash(getProjectsBaseDirectory()))
      return true;
   // Only folders below the root match, not the root itself: with root "/r", "/r/x" is accepted
   // while "/r" and "/rx" are not. The slash added to the root makes that difference. An empty
   // root has to be ruled out first, since the prefix would then be "/" and match every absolute
   // path.
   const LightweightString<wchar_t> root = withoutSlash(ProjectSpacesManager::getRepositoriesRoot());
   return !root.empty() && path.startsWith((root + L"/").c_str());
}

} // namespace

// Project and folder are taken now, because another project may be open when the copy completes.
// All items go to the base class for copying; the selection serves only to pick out the sequences
// to fill later.
PartialTransferJob::PartialTransferJob(const std::vector<iRemoteProjectSpace::AssetInstance>& selection,
                                       const std::vector<TransferMediaJob::SourceItem>& items,
                                       const MediaSpaceFolder& destination)
   : TransferMediaJob(items, destination, DatabaseID(Connection::instance()->getCurrentProjectID()), false),
     project_(EditManager::getCurrentProjectID()), projectSpace_(getProjectsBaseDirectory()),
     submitted_(int32_t(std::time(nullptr)))
{
   for (const iRemoteProjectSpace::AssetInstance& item : selection)
      if (EditInfo(item.cookie_).getLogType() == eLogSequence)
         sequences_.push_back(item.cookie_);
}

// The default base constructor runs here, so title and transfer id are read in this body, and the
// items come from "regions" instead of the "clips" and "files" lists of a plain media transfer.
PartialTransferJob::PartialTransferJob(const Zb::Ptr<JSON::Element>& saved)
{
   description_ = saved->getWString("description");
   project_ = Cookie(saved->getString("project"));
   projectSpace_ = saved->getWString("projectspace");
   transferID_ = ServerJobs::savedID(saved);
   submitted_ = int32_t(saved->getInt("submitted", -1));
   const Zb::Ptr<JSON::Element> regions = saved->getArray("regions");
   for (unsigned i = 0; regions && i < regions->getNumChildren(); ++i) {
      const Zb::Ptr<JSON::Element> entry = regions->getChild(int(i));
      const Zb::Ptr<JSON::Element> region = entry->getObject("region");
      if (!region)
         continue;
      // A missing "in" or "out" reads as -1. The type given below is fixed at 1, a clip, as the
      // saved regions carry no type of their own.
      iRemoteProjectSpace::AssetInstance item{Cookie(entry->getString("localid")), region->getDouble("in", -1),
                                              region->getDouble("out", -1), {}};
      items_.emplace_back(item, TypedAssetID(1, DatabaseID(int32_t(entry->getInt("remoteid", -1)))));
   }
   const Zb::Ptr<JSON::Element> sequences = saved->getArray("sequences");
   for (unsigned i = 0; sequences && i < sequences->getNumChildren(); ++i)
      sequences_.push_back(Cookie(sequences->getChild(int(i))->asString()));
}

Zb::Ptr<iServerJob> PartialTransferJob::build(const Zb::Ptr<JSON::Element>& saved)
{
   if (!saved || !saved->isObject())
      return Zb::Ptr<iServerJob>();
   if (!isKnownProjectsFolder(saved->getWString("projectspace"))) {
      Log("ZbSarn::PartialTransferJob::build() : \"projectspace\" is not a projects folder, job skipped\n");
      return Zb::Ptr<iServerJob>();
   }
   return Zb::Ptr<iServerJob>(new PartialTransferJob(saved));
}

LightweightString<wchar_t> PartialTransferJob::asJSON() const
{
   JSON::Builder builder;
   builder.startChild("");
   writeCommon(builder, "PartialTransfer");
   builder.add("project", project_.asWString());
   builder.add("projectspace", projectSpace_);
   builder.add("submitted", int64_t(submitted_));
   if (!destination_.getUUID().empty())
      builder.add("mediaspace", destination_.asPath());
   builder.startArray("regions");
   for (const SourceItem& item : items_) {
      builder.startChild("");
      builder.add("remoteid", int32_t(item.id_.dbID()));
      builder.add("localid", item.item_.cookie_.asWString());
      builder.startChild("region");
      // The times pass through float, so they are saved with single precision: 0.1 is written as
      // about 0.100000001.
      builder.add("in", double(float(item.item_.in_)));
      builder.add("out", double(float(item.item_.out_)));
      builder.endChild();
      builder.endChild();
   }
   builder.endArray();
   builder.startArray("sequences");
   for (const Cookie& sequence : sequences_)
      builder.add("", sequence.asWString());
   builder.endArray();
   builder.endChild();
   return builder.getOutput();
}

bool PartialTransferJob::handleCompletion(Zb::Ptr<iTaskLog>)
{
   if (sequences_.empty())
      return true;
   // Compares with the project noted when the job was made. The sequences belong to that one, so
   // nothing is offered while another is open.
   if (project_ != EditManager::getCurrentProjectID()) {
      // Done when the project is next entered: its jobs are restored from this folder.
      const LightweightString<wchar_t> folder = ServerJobQueue::getJobsFolder(true, projectSpace_, project_);
      // The transfer id names the file, so one transfer has the same file name each time it is
      // saved.
      const LightweightString<wchar_t> file = joinPaths(folder, Zb::UUIDToWString(transferID_) + L".txt");
      if (ServerJobQueue::saveJob(Zb::Ptr<iServerJob>(this), file))
         return true;
      Log("PartialTransferJob::handleCompletion() : cannot write %ls\n", file.c_str());
      // False makes update() end the job as failed, although the server has finished the copy.
      return false;
   }
   std::vector<AssetReference> regions;
   for (const SourceItem& item : items_)
      regions.push_back(AssetReference{item.item_.cookie_, NumRange(item.item_.in_, item.item_.out_)});
   SequenceFill::offer(sequences_, regions);
   return true;
}

} // namespace ZbSarn
