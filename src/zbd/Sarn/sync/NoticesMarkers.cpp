// Server notices on clip and sequence markers and their comments: local cues added,
// changed and removed through modifiers tagged "Sarn".

#include "OSPrivate/HTTPRequest.h"
#include "outside/editorpanels/ReviewPopup.h"
#include "outside/editing/EditModifier.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/sync/EntryHelpers.h"
#include "zbd/Sarn/sync/ServerNotices.h"

#include <algorithm>

namespace ZbSarn {

using namespace Publish;
using namespace Sync;

namespace {

const int32_t kCues = EditModification::eMarkerChange;

EditModifier openModifier(const Cookie& cookie)
{
   EditPtr edit;
   if (isLocalCookie(cookie))
      edit.i_open(cookie, eOpenNormal);
   return EditModifier(edit, L"Sarn");
}

// The index of the first cue whose server id is the text; -1 none.
int32_t cueIndex(const CueList& cues, const LightweightString<char>& serverID)
{
   for (int32_t i = 0, n = cues.getNumCuePoints(0); i < n; ++i)
      if (const std::optional<Cue> cue = cues.getCuePoint(i, 0); cue && cue->getServerID() == serverID)
         return i;
   return -1;
}

void record(const EditModifier& modifier, int32_t subType, const IdStamp& cue = IdStamp())
{
   EditModifications changes;
   changes.setOrigin("Sarn");
   changes.add(EditModification(kCues, subType, cue));
   modifier->addModification(changes, true);
}

// A cue's range as a comment change reports it: the earlier time first.
void recordCommentChange(const EditModifier& modifier, const IdStamp& stamp, const Cue& cue)
{
   EditModifications changes;
   changes.setOrigin("Sarn");
   changes.add(EditModification(kCues, EditModification::eMarkerChanged, stamp, std::min(cue.getTime(), cue.getOutTime())));
   modifier->addModification(changes, true);
}

Zb::Ptr<JSON::Element> getMarker(int endPoint, int32_t marker)
{
   HTTPRequest request(URIBuilder::join(Server::getEndPoint(endPoint), DatabaseID(marker).asWString()));
   request.addOpt(L"include_comments", L"true");
   const auto [reply, response] = server().getEx(request.asString(HTTPRequest::eEncoding(0)));
   return reply && succeeded(response) && reply->isObject() ? reply : Zb::Ptr<JSON::Element>();
}

bool projectMatches(const Zb::Ptr<JSON::Element>& value)
{
   return idOf(value, "project_id") == Connection::instance()->getCurrentProjectID();
}

// The local cue of a marker, open for changes, with the server's copy of one of its
// comments; false when either is missing.
struct CommentTarget
{
   CommentTarget(const Cookie& cookie, const DatabaseID& marker, const std::vector<Cue::Comment>& remote,
                 const DatabaseID& comment)
      : modifier(openModifier(cookie)), found(remote.end()), end(remote.end())
   {
      const int32_t index = modifier ? cueIndex(modifier->getCues(), marker.asString()) : -1;
      if (index < 0)
         return;
      stamp = modifier->getCues().getCueID(index);
      found = std::find_if(remote.begin(), remote.end(), [&](const Cue::Comment& c) { return c.commentId == comment.asString(); });
   }
   explicit operator bool() const { return !stamp.isNull() && found != end; }

   EditModifier modifier;
   IdStamp stamp;
   std::vector<Cue::Comment>::const_iterator found;
   std::vector<Cue::Comment>::const_iterator end;
};

} // namespace

// ---- Shared ------------------------------------------------------------------------------

std::vector<Cookie> ServerNotices::getClipsFromCaptureID(const DatabaseID& capture)
{
   std::vector<Cookie> clips;
   for (const auto& [cookie, id] : ExtIDMgr::getAssociations(L"Sarn"))
      if (CompoundID::contains(id, L"capture", capture))
         clips.push_back(cookie);
   return clips;
}

CueFilter ServerNotices::getCueTypeFromString(const LightweightString<char>& source)
{
   const std::string word(source.c_str(), source.size());
   uint32_t first = 0;
   uint32_t second = 0;
   if (word == "qc")
      first = 256;
   else if (word == "user")
      first = 4, second = 272;
   else if (word == "video_metadata")
      first = 512;
   else if (word == "audio_metadata")
      first = 1024;
   return CueFilter(LightweightString<wchar_t>(), first, second, true);
}

int32_t ServerNotices::findLocalMarker(const Cookie& cookie, DatabaseID marker) const
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   return edit ? cueIndex(edit->getCues(), marker.asString()) : -1;
}

std::vector<Cue::Comment> ServerNotices::getRemoteMarkerComments(const Cookie& cookie, const DatabaseID& marker) const
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return {};
   const int32_t type = int32_t(edit->getLogType());
   const int endPoint = type == 1 || type == 16 || type == 1024 ? eLogEntries
                        : type == 2 || type == 4 || type == 8   ? eSequenceMarkers
                                                                : -1;
   if (endPoint < 0)
      return {};
   return Conversions::getMarkerComments(getMarker(endPoint, marker));
}

bool ServerNotices::isMarkerRelevantToUser(const Cue& cue)
{
   const LightweightString<wchar_t> user = MediaRepository::getCurrentUser();
   if (user.empty())
      return false;
   if (cue.getReviewUser() == user)
      return true;
   for (const Cue::Comment& comment : cue.getComments())
      if (comment.user == user)
         return true;
   return false;
}

// ---- Comments ----------------------------------------------------------------------------

void ServerNotices::handleRemoteMarkerCommentDeleted(const Cookie& cookie, const DatabaseID& marker, const DatabaseID& comment)
{
   const EditModifier modifier = openModifier(cookie);
   const int32_t index = modifier ? cueIndex(modifier->getCues(), marker.asString()) : -1;
   if (index < 0)
      return;
   CueList& cues = modifier->getCues();
   const IdStamp stamp = cues.getCueID(index);
   bool removed = false;
   cues.modifyCuePoint(stamp, [&](Cue& cue) {
      std::vector<Cue::Comment>& comments = cue.comments();
      for (auto it = comments.begin(); it != comments.end(); ++it)
         if (it->commentId == comment.asString()) {
            comments.erase(it);
            removed = true;
            break;
         }
   });
   if (removed)
      recordCommentChange(modifier, stamp, *cues.getCuePoint(stamp));
}

void ServerNotices::handleRemoteMarkerCommentAdded(const Cookie& cookie, const DatabaseID& marker, const DatabaseID& comment)
{
   const std::vector<Cue::Comment> remote = getRemoteMarkerComments(cookie, marker);
   const CommentTarget target(cookie, marker, remote, comment);
   if (!target)
      return;
   const EditModifier& modifier = target.modifier;
   Cue::Comment added = *target.found;
   CueList& cues = modifier->getCues();
   const IdStamp stamp = target.stamp;
   cues.modifyCuePoint(stamp, [&](Cue& cue) {
      // A reply keeps pointing at its comment: the local copy of the comment it answers.
      if (!added.replyTo.isNull()) {
         const auto answered = std::find_if(remote.begin(), remote.end(),
                                            [&](const Cue::Comment& c) { return c.id() == added.replyTo; });
         if (answered != remote.end() && !answered->commentId.empty())
            for (const Cue::Comment& local : cue.getComments())
               if (local.commentId == answered->commentId) {
                  added.replyTo = local.id();
                  break;
               }
      }
      cue.addComment(added);
   });
   const Cue changed = *cues.getCuePoint(stamp);
   recordCommentChange(modifier, stamp, changed);
   if (isMarkerRelevantToUser(changed))
      ReviewPopup::make(modifier.getEdit(), changed);
}

void ServerNotices::handleRemoteMarkerCommentUpdated(const Cookie& cookie, const DatabaseID& marker, const DatabaseID& comment)
{
   const std::vector<Cue::Comment> remote = getRemoteMarkerComments(cookie, marker);
   const CommentTarget target(cookie, marker, remote, comment);
   if (!target)
      return;
   const EditModifier& modifier = target.modifier;
   const auto found = target.found;
   CueList& cues = modifier->getCues();
   const IdStamp stamp = target.stamp;
   bool changed = false;
   cues.modifyCuePoint(stamp, [&](Cue& cue) {
      for (Cue::Comment& local : cue.comments())
         if (local.commentId == found->commentId) {
            local.text = found->text;
            local.created = found->created;
            changed = true;
            break;
         }
   });
   if (changed)
      recordCommentChange(modifier, stamp, *cues.getCuePoint(stamp));
}

// ---- Clip markers ------------------------------------------------------------------------

int ServerNotices::handleRemoteClipMarkerAdded(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   const std::vector<Cookie> clips = value ? getClipsFromCaptureID(DatabaseID(idOf(value, "capture_id"))) : std::vector<Cookie>();
   if (!clips.empty()) {
      if (const Zb::Ptr<JSON::Element> reply = getMarker(eLogEntries, idOf(value, "log_entry_id")))
         for (const Cookie& clip : clips) {
            EditModifier modifier = openModifier(clip);
            if (modifier)
               repository_.local().addLocalMarker(modifier, Conversions::makeClipMarker(modifier.getEdit(), reply));
         }
   }
   stamp();
   return 1;
}

int ServerNotices::handleRemoteClipMarkerUpdated(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (value && !std::string(value->getString("field_name").c_str()).starts_with("THUMBNAIL")) {
      const LightweightString<char> marker = DatabaseID(idOf(value, "log_entry_id")).asString();
      for (const Cookie& clip : getClipsFromCaptureID(DatabaseID(idOf(value, "capture_id")))) {
         const EditModifier modifier = openModifier(clip);
         const int32_t index = modifier ? cueIndex(modifier->getCues(), marker) : -1;
         if (index < 0)
            continue;
         CueList& cues = modifier->getCues();
         const IdStamp id = cues.getCueID(index);
         cues.modifyCuePoint(id, [&](Cue& cue) { repository_.local().setLocalMarkerValue(modifier.getEdit(), &cue, value); });
         record(modifier, EditModification::eMarkerChanged, id);
      }
   }
   stamp();
   return 1;
}

int ServerNotices::handleRemoteClipMarkerDeleted(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (value) {
      const LightweightString<char> marker = DatabaseID(idOf(value, "log_entry_id")).asString();
      for (const Cookie& clip : getClipsFromCaptureID(DatabaseID(idOf(value, "capture_id")))) {
         const EditModifier modifier = openModifier(clip);
         const int32_t index = modifier ? cueIndex(modifier->getCues(), marker) : -1;
         if (index >= 0 && modifier->getCues().deleteCuePoint(index))
            record(modifier, EditModification::eMarkerRemoved);
      }
   }
   stamp();
   return 1;
}

int ServerNotices::handleRemoteClipMarkersDeleted(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value)
      return 1;
   if (const Zb::Ptr<JSON::Element> sources = value->getArray("sources")) {
      for (const Cookie& clip : getClipsFromCaptureID(DatabaseID(idOf(value, "capture_id")))) {
         const EditModifier modifier = openModifier(clip);
         if (!modifier)
            continue;
         for (const Zb::Ptr<JSON::Element>& source : sources->getChildren())
            if (modifier->getCues().deleteMatchingCues(getCueTypeFromString(source->asString()), -1))
               record(modifier, EditModification::eMarkerRemoved);
      }
   }
   stamp();
   return 1;
}

// Runs the comment operation the key's ending names for each item.
static void applyCommentChange(ServerNotices& notices, const LightweightString<char>& key, const std::vector<Cookie>& items,
                               const DatabaseID& marker, const DatabaseID& comment)
{
   for (const Cookie& item : items) {
      if (endsWith(key, "deleted"))
         notices.handleRemoteMarkerCommentDeleted(item, marker, comment);
      else if (endsWith(key, "created"))
         notices.handleRemoteMarkerCommentAdded(item, marker, comment);
      else
         notices.handleRemoteMarkerCommentUpdated(item, marker, comment);
   }
}

int ServerNotices::handleRemoteClipMarkerComments(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (value && idOf(value, "capture_id") > 0)
      applyCommentChange(*this, keyOf(message), getClipsFromCaptureID(DatabaseID(idOf(value, "capture_id"))),
                         DatabaseID(idOf(value, "log_entry_id")), DatabaseID(idOf(value, "comment_id")));
   stamp();
   return 1;
}

// ---- Sequence markers --------------------------------------------------------------------

int ServerNotices::handleRemoteSequenceMarkerChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value || !projectMatches(value) || idOf(value, "sequence_id") <= 0)
      return 1;
   const int32_t sequenceID = idOf(value, "sequence_id");
   EditModifier modifier = openModifier(repository_.getLocalAssetID(L"id", DatabaseID(sequenceID), MediaRepository::eSequence));
   if (modifier) {
      const LightweightString<char> key = keyOf(message);
      const int32_t marker = idOf(value, "sequence_marker_id");
      if (endsWith(key, "added")) {
         if (const Zb::Ptr<JSON::Element> reply = getMarker(eSequenceMarkers, marker)) {
            Cue cue;
            if (reply->hasString("time_in_sequence"))
               cue = Conversions::makeSequenceMarker(modifier.getEdit(), reply);
            else if (reply->hasString("time_in_sequence_entry"))
               if (const Zb::Ptr<Sequence> sequence = server().getSequence(DatabaseID(sequenceID), false))
                  cue = Conversions::makeSequenceMarkerFromSegmentMarker(sequence, modifier.getEdit(), reply);
            if (cue.getTime() != Cue::kUnsetTime)
               repository_.local().addLocalMarker(modifier, cue);
         }
      } else {
         CueList& cues = modifier->getCues();
         const int32_t index = cueIndex(cues, DatabaseID(marker).asString());
         if (index >= 0 && endsWith(key, "updated")) {
            const IdStamp id = cues.getCueID(index);
            cues.modifyCuePoint(id, [&](Cue& cue) { repository_.local().setLocalMarkerValue(modifier.getEdit(), &cue, value); });
            record(modifier, EditModification::eMarkerChanged, id);
         } else if (index >= 0 && endsWith(key, "deleted") && cues.deleteCuePoint(index)) {
            record(modifier, EditModification::eMarkerRemoved);
         }
      }
   }
   stamp();
   return 1;
}

int ServerNotices::handleRemoteSequenceMarkersDeleted(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value || !projectMatches(value))
      return 1;
   const Zb::Ptr<JSON::Element> sources = value->getArray("sources");
   if (sources && idOf(value, "sequence_id") > 0) {
      const EditModifier modifier =
         openModifier(repository_.getLocalAssetID(L"id", DatabaseID(idOf(value, "sequence_id")), MediaRepository::eSequence));
      if (modifier)
         for (const Zb::Ptr<JSON::Element>& source : sources->getChildren())
            if (modifier->getCues().deleteMatchingCues(getCueTypeFromString(source->asString()), -1))
               record(modifier, EditModification::eMarkerRemoved);
   }
   stamp();
   return 1;
}

int ServerNotices::handleRemoteSequenceMarkerComments(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (value && projectMatches(value) && idOf(value, "sequence_id") > 0) {
      const Cookie cookie =
         repository_.getLocalAssetID(L"id", DatabaseID(idOf(value, "sequence_id")), MediaRepository::eSequence);
      if (isLocalCookie(cookie))
         applyCommentChange(*this, keyOf(message), {cookie}, DatabaseID(idOf(value, "sequence_marker_id")),
                            DatabaseID(idOf(value, "comment_id")));
   }
   stamp();
   return 1;
}

} // namespace ZbSarn
