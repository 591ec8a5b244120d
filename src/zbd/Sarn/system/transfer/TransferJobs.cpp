/*
 * Starts copies on the server's transfer endpoint and follows them until they end. submit() has
 * the concrete job build its JSON body, posts it and keeps the transfer id from the reply;
 * update() polls with that id, so it needs either a successful submit() or an id read from a saved
 * job. When the server reports completion, handleCompletion() gets its turn before the job counts
 * as done. asJSON() stores the id and title with the assets or folders, and build() turns that
 * back into a job that can go on polling without posting again.
 */
#include "zbd/Sarn/system/transfer/TransferJobs.h"

#include "OSPrivate/HTTPRequest.h"
#include "Zb/StringSplit.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditContent.h"
#include "outside/utility/Log.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

namespace ZbSarn {

namespace {

// Used for both in and out of an item rebuilt from a saved job. The two being equal is what
// matters, as buildRequest() reads an equal pair as a whole clip.
constexpr double kNoTime = 1e99;

LightweightString<wchar_t> copyPath()
{
   return URIBuilder::join(Server::getEndPoint(eTransfer), L"copy");
}

Zb::UUID readUUID(const LightweightString<wchar_t>& text)
{
   Zb::UUID id{};
   Zb::UUIDFromString(text, id);
   return id;
}

// Lets path parts be joined by plain concatenation: "a" and "a/" both give "a/", and an empty path
// gives "/".
LightweightString<wchar_t> withSlash(const LightweightString<wchar_t>& path)
{
   return path.endsWith(L"/") ? path : path + L"/";
}

} // namespace

namespace TransferJobs {

// Only the first record of the reply is read, even when the body listed several copies, so one id
// stands for the whole request.
Zb::UUID postCopy(const LightweightString<wchar_t>& body, const Zb::Ptr<iTaskLog>& log)
{
   const Zb::Ptr<iHTTPResponse> reply = TransferMediaJob::server().post(body, copyPath());
   Zb::UUID id{};
   if (reply && Server::isSuccess(reply->getStatus())) {
      const Zb::Ptr<JSON::Element> root = JSON::parse(LoggingJSONServer::getResponseAsString(reply));
      const Zb::Ptr<JSON::Element> first = root ? root->getChild(0) : Zb::Ptr<JSON::Element>();
      if (first)
         id = readUUID(first->getWString("transfer"));
      if (Zb::isValid(id) && log)
         log->write(resourceStrW(SarnTaskTexts::kSentToServer), iTaskLog::eInformation);
   } else if (log)
      log->write(LoggingJSONServer::getResponseAsString(reply), iTaskLog::eError);
   return id;
}

// Only "Failed" and "Complete" end the copy. Any other status text, a missing one included, counts
// as still running.
int readCopyStatus(const Zb::Ptr<JSON::Element>& root, const Zb::Ptr<iTaskLog>& log, bool* complete)
{
   const Zb::Ptr<JSON::Element> first = root ? root->getChild(0) : Zb::Ptr<JSON::Element>();
   if (!first || !first->isObject())
      return iBackgroundTask::eNoOutcome;
   const LightweightString<wchar_t> status = first->getWString("operation_status");
   if (status != L"Failed") {
      // Progress is passed on as a fraction, so 50 percent becomes 0.5. This comes before the test
      // for completion, so the final figure is reported too.
      if (log)
         log->updateProgress(double(first->getDouble("percent_complete", -1)) / 100, LightweightString<wchar_t>());
      if (status != L"Complete")
         return iBackgroundTask::eRunning;
      if (complete)
         *complete = true;
      return iBackgroundTask::eComplete;
   }
   // The server's errors come as one comma-separated text and are logged piece by piece: "a,b"
   // gives two error lines, followed by the status itself as the last.
   const LightweightString<wchar_t> errors = first->getWString("errors");
   if (!errors.empty() && log) {
      Zb::StringToVec<LightweightString<wchar_t>>::VecT pieces;
      Zb::splitIf(errors, Zb::IsMatchingChar<wchar_t>(L','), pieces, 1);
      for (const LightweightString<wchar_t>& piece : pieces)
         log->write(piece, iTaskLog::eError);
   }
   if (log)
      log->write(status, iTaskLog::eError);
   return iBackgroundTask::eFailed;
}

// Asks for the transfer by its id below the path the copy was posted to, with the short form of
// the status.
int pollCopy(const Zb::UUID& transfer, const Zb::Ptr<iTaskLog>& log, bool* complete)
{
   HTTPRequest request(URIBuilder::join(copyPath(), Zb::UUIDToWString(transfer)));
   request.addOpt(L"shortstatus", L"true");
   return readCopyStatus(TransferMediaJob::server().get(request.asString(HTTPRequest::eEscaped)), log, complete);
}

} // namespace TransferJobs

// ---- CopyJob ------------------------------------------------------------------------------

CopyJob::CopyJob(const Zb::Ptr<JSON::Element>& saved)
   : description_(saved->getWString("description")), transferID_(ServerJobs::savedID(saved))
{
}

// The body is built first and may write errors of its own to the log, for items it leaves out. An
// invalid id is the only sign of failure that postCopy() gives, so it decides the outcome.
int CopyJob::submit(Zb::Ptr<iTaskLog> log)
{
   transferID_ = TransferJobs::postCopy(copyBody(log), log);
   return Zb::isValid(transferID_) ? iBackgroundTask::eRunning : iBackgroundTask::eFailed;
}

int CopyJob::update(Zb::Ptr<iTaskLog> log)
{
   bool complete = false;
   const int status = TransferJobs::pollCopy(transferID_, log, &complete);
   // Completion work runs before the closing log line, so a job whose handleCompletion() returns
   // false ends as failed and never logs success.
   if (complete) {
      if (!handleCompletion(log))
         return iBackgroundTask::eFailed;
      if (log)
         log->write(resourceStrW(SarnTaskTexts::kDone), iTaskLog::eSuccessfulEnd);
   }
   return status;
}

bool CopyJob::handleCompletion(Zb::Ptr<iTaskLog>)
{
   return true;
}

// The derived classes call this straight after opening the root object, which keeps these keys
// first. ServerJobs::savedID() and the constructors for saved jobs read the id and title back.
void CopyJob::writeCommon(JSON::Builder& builder, const char* jobType) const
{
   builder.add("jobtype", jobType);
   builder.add("uuid", Zb::UUIDToWString(transferID_));
   builder.add("description", description_);
}

// ---- TransferMediaJob ---------------------------------------------------------------------

TransferMediaJob::TransferMediaJob() : destinationProject_(-1)
{
}

TransferMediaJob::TransferMediaJob(const std::vector<SourceItem>& items, const MediaSpaceFolder& destination,
                                   const DatabaseID& destinationProject, bool keepSourceFolders)
   : CopyJob(resourceStrW(SarnTaskTexts::kTransfer)),
     destination_(destination),
     destinationProject_(destinationProject),
     items_(items),
     keepSourceFolders_(keepSourceFolders)
{
   // The title gains the media space's name after " : "; without a name it stays the plain
   // transfer title.
   if (!destination_.getName().empty())
      description_ = description_ + L" : " + destination_.getName();
}

// Restores ids and types only. The items get an empty cookie and no range, and the destination
// stays at its default, which is enough because polling needs just the transfer id.
TransferMediaJob::TransferMediaJob(const Zb::Ptr<JSON::Element>& saved) : CopyJob(saved), destinationProject_(-1)
{
   const auto read = [this, &saved](const char* key, int32_t type) {
      const Zb::Ptr<JSON::Element> ids = saved->getArray(key);
      for (unsigned i = 0; ids && i < ids->getNumChildren(); ++i) {
         const Zb::Ptr<JSON::Element> id = ids->getChild(int(i));
         // Entries that are not numbers are skipped, so one bad entry does not spoil the rest of
         // the list.
         if (id->getType() == JSON::Element::eNumber)
            items_.emplace_back(iRemoteProjectSpace::AssetInstance{Cookie(), kNoTime, kNoTime, {}},
                                TypedAssetID(type, DatabaseID(int32_t(id->asInt(-1)))));
      }
   };
   read("clips", 1);
   read("files", 2048);
}

Zb::Ptr<iServerJob> TransferMediaJob::build(const Zb::Ptr<JSON::Element>& saved)
{
   if (!saved || !saved->isObject())
      return Zb::Ptr<iServerJob>();
   return Zb::Ptr<iServerJob>(new TransferMediaJob(saved));
}

Server& TransferMediaJob::server()
{
   return Connection::instance()->getServer();
}

bool TransferMediaJob::getRange(const AssetReference& region, int64_t& start, int64_t& end)
{
   EditPtr edit;
   edit.i_open(region.cookie, eOpenNormal);
   const double d = edit ? Zb::getFrameDuration(edit->getFrameRate()) : 0;
   // Written as a negated comparison so that a NaN duration is refused as well as zero, which also
   // stands for a clip that cannot be opened.
   if (!(d > 0))
      return false;
   // Adding half a frame before the cast cuts off the fraction rounds to the nearest frame. At 25
   // frames per second d is 0.04, so a region from 1.0 to 2.0 gives 25.5, cut to 25, and 50.5, cut
   // to 50. Less one, the end is 49: 25 frames, both ends included.
   start = int64_t((region.range.start + d / 2) / d);
   end = int64_t((region.range.end + d / 2) / d) - 1;
   return true;
}

// Writes one record per item into "copy_operation_list". An item whose range cannot be worked out
// is logged and passed over before its record is opened, so the others still go out in well-formed
// JSON.
LightweightString<wchar_t> TransferMediaJob::buildRequest(const Zb::Ptr<iTaskLog>& log) const
{
   const LightweightString<wchar_t> base = withSlash(destination_.getPath());
   JSON::Builder builder;
   builder.startChild("");
   builder.startArray("copy_operation_list");
   for (const SourceItem& item : items_) {
      // Only clips can be copied in part, and equal in and out times mean the whole clip. The
      // offsets are worked out for ranged items alone, so files, images and whole clips need no
      // frame rate.
      const bool ranged = item.id_.type() == 1 && item.item_.in_ != item.item_.out_;
      int64_t start = 0;
      int64_t end = 0;
      if (ranged && !getRange(AssetReference{item.item_.cookie_, NumRange(item.item_.in_, item.item_.out_)}, start, end)) {
         // Without a frame rate the offsets would be a division by zero.
         Log("ZbSarn::TransferMediaJob::submit() : no frame rate for %s, item left out\n", item.item_.cookie_.asString().c_str());
         if (log)
            log->write(LightweightString<wchar_t>(L"No frame rate: ") + item.item_.cookie_.asWString(), iTaskLog::eError);
         continue;
      }
      builder.startChild("");
      if (!destination_.getUUID().empty()) {
         LightweightString<wchar_t> path = base;
         // The source folder is added below the destination path: "Show" and "Day1" give
         // "Show/Day1/". An item without a path, or whose path yields no media-space uuid, goes
         // straight into the destination folder.
         if (keepSourceFolders_ && !item.item_.path_.empty()) {
            const MediaSpaceFolder source = MediaSpaceFolder::fromPath(item.item_.path_);
            if (!source.getUUID().empty())
               path = path + withSlash(source.getPath());
         }
         builder.add("destination_mediaspace", destination_.getName());
         builder.add("destination_path", path);
      } else {
         builder.add("destination_use_original_mediaspace", true);
         builder.add("destination_use_original_path", true);
      }
      const int32_t id = item.id_.dbID();
      switch (item.id_.type()) {
      case 4096:
         builder.add("source_image_id", id);
         break;
      case 2048:
         builder.add("source_file_id", id);
         break;
      case 1:
         builder.add("source_clip_id", id);
         if (ranged) {
            builder.add("partial_copy_method", "frame");
            builder.add("partial_copy_start_offset", start);
            builder.add("partial_copy_end_offset", end);
            // A project is named only for partial copies and only when its id is positive, so the
            // default of -1 leaves the key out.
            if (int32_t(destinationProject_) > 0)
               builder.add("destination_project", int32_t(destinationProject_));
         }
         break;
      default:
         break;
      }
      builder.add("overwrite_flag", false);
      builder.endChild();
   }
   builder.endArray();
   builder.endChild();
   return builder.getOutput();
}

// Sorts the items into one list per type: clip 7, file 9 and clip 3 are saved as clips 7, 3 and
// files 9. The keys and type numbers must match those the constructor for saved jobs reads.
void TransferMediaJob::writeItems(JSON::Builder& builder) const
{
   for (const auto& [key, type] : {std::pair<const char*, int32_t>{"clips", 1}, {"files", 2048}}) {
      builder.startArray(key);
      for (const SourceItem& item : items_)
         if (item.id_.type() == type)
            builder.add("", int32_t(item.id_.dbID()));
      builder.endArray();
   }
}

LightweightString<wchar_t> TransferMediaJob::asJSON() const
{
   JSON::Builder builder;
   builder.startChild("");
   writeCommon(builder, "TransferMedia");
   if (!destination_.getUUID().empty())
      builder.add("mediaspace", destination_.asPath());
   writeItems(builder);
   builder.endChild();
   return builder.getOutput();
}

// ---- TransferFolderJob --------------------------------------------------------------------

TransferFolderJob::TransferFolderJob(const MediaSpaceFolder& source, const MediaSpaceFolder& destination, bool recursive)
   : TransferFolderJob(std::vector<MediaSpaceFolder>{source}, destination, recursive)
{
}

TransferFolderJob::TransferFolderJob(const std::vector<MediaSpaceFolder>& sources, const MediaSpaceFolder& destination,
                                     bool recursive)
   : CopyJob(resourceStrW(SarnTaskTexts::kTransfer)), sources_(sources), destination_(destination), recursive_(recursive)
{
}

// Takes the folders back from the paths asJSON() wrote and skips source entries that are not
// strings. The recursive flag is not among the saved keys, so it stays false here; polling does
// not use it.
TransferFolderJob::TransferFolderJob(const Zb::Ptr<JSON::Element>& saved) : CopyJob(saved)
{
   destination_ = MediaSpaceFolder::fromPath(saved->getWString("destination"));
   const Zb::Ptr<JSON::Element> sources = saved->getArray("sources");
   for (unsigned i = 0; sources && i < sources->getNumChildren(); ++i) {
      const Zb::Ptr<JSON::Element> source = sources->getChild(int(i));
      if (source->getType() == JSON::Element::eString)
         sources_.push_back(MediaSpaceFolder::fromPath(source->asWString()));
   }
}

Zb::Ptr<iServerJob> TransferFolderJob::build(const Zb::Ptr<JSON::Element>& saved)
{
   if (!saved || !saved->isObject())
      return Zb::Ptr<iServerJob>();
   return Zb::Ptr<iServerJob>(new TransferFolderJob(saved));
}

// Each source folder becomes a record of its own, and all of them share the one destination and
// the recursive flag.
LightweightString<wchar_t> TransferFolderJob::buildRequest() const
{
   JSON::Builder builder;
   builder.startChild("");
   builder.startArray("copy_operation_list");
   for (const MediaSpaceFolder& source : sources_) {
      builder.startChild("");
      builder.add("destination_mediaspace", destination_.getName());
      builder.add("destination_folder", destination_.getPath());
      builder.add("source_mediaspace", source.getName());
      builder.add("source_folder", source.getPath());
      builder.add("recursive", recursive_);
      builder.add("operation_priority", "Normal");
      builder.add("operation_status", "Initial");
      builder.add("overwrite_flag", false);
      builder.add("error_code", int32_t(0));
      builder.endChild();
   }
   builder.endArray();
   builder.endChild();
   return builder.getOutput();
}

// Folders are saved in the form asPath() gives, since MediaSpaceFolder::fromPath() has to turn
// them back into folders when the job is rebuilt.
LightweightString<wchar_t> TransferFolderJob::asJSON() const
{
   JSON::Builder builder;
   builder.startChild("");
   writeCommon(builder, "TransferFolder");
   builder.add("destination", destination_.asPath());
   builder.startArray("sources");
   for (const MediaSpaceFolder& source : sources_)
      builder.add("", source.asPath());
   builder.endArray();
   builder.endChild();
   return builder.getOutput();
}

} // namespace ZbSarn
