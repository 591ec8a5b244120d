// Markers brought in by the full synchronisation: the merge of a server marker list into an
// edit, and the review pop-up for markers new to the user.

#include "outside/editorpanels/ReviewPopup.h"
#include "outside/editing/EditModifier.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/ProjectEntry.h"
#include "zbd/Sarn/sync/EntryHelpers.h"
#include "zbd/Sarn/sync/ServerNotices.h"

#include <map>
#include <set>
#include <string>

namespace ZbSarn {

namespace {

// Review markers: flagged as from a review and not approved.
bool isReviewMarker(const Cue& cue)
{
   return (cue.getFlags() & Cue::eSourceReview) && !(cue.getFlags() & Cue::eApproved);
}

// The review markers of the edits that this project has not seen, or that carry a comment it
// has not seen while the marker concerns the user. Seen is told by the server's ids, never by
// dates (the server's clock, or the reviewer's); every id looked at is kept as seen from now.
// A marker or comment without a server id is not the server's: it is never new.
ReviewPopup::CueMap takeUnseenReviews(const std::vector<Cookie>& cookies)
{
   if (cookies.empty())
      return {};
   const std::set<std::string> seen = RepositorySyncer::getSeenItems();
   std::set<std::string> looked;
   const auto unseen = [&](const char* kind, const LightweightString<char>& id) {
      if (id.empty())
         return false;
      const std::string key = std::string(kind) + ":" + id.c_str();
      looked.insert(key);
      return seen.count(key) == 0;
   };
   ReviewPopup::CueMap reviews;
   for (const Cookie& cookie : cookies) {
      EditPtr edit;
      edit.i_open(cookie, eOpenNormal);
      if (!edit)
         continue;
      for (const auto& [stamp, cue] : edit->getCues().snapshot()) {
         if (!isReviewMarker(cue))
            continue;
         bool show = unseen("marker", cue.getServerID());
         const bool relevant = ServerNotices::isMarkerRelevantToUser(cue);
         for (const Cue::Comment& comment : cue.getComments())
            show = (unseen("comment", comment.commentId) && relevant) || show;
         if (show)
            reviews[cookie].push_back(cue);
      }
   }
   RepositorySyncer::addSeenItems(looked);
   return reviews;
}

} // namespace

void ProjectEntry::checkForReviews(const std::vector<Cookie>& cookies) const
{
   ReviewPopup::make(takeUnseenReviews(cookies));
}

void ProjectEntry::keepReviewsSeen(const std::vector<Cookie>& cookies) const
{
   takeUnseenReviews(cookies);
}

void ProjectEntry::updateLocalCues(const Cookie& cookie, const std::vector<Cue>& serverCues) const
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   const EditModifier modifier(edit, L"Sarn");
   if (!modifier)
      return;
   CueList& list = modifier->getCues();
   // Markers the person changed here and the server has not taken yet stay as they are; the
   // server's markers this edit lacks (another user's) are still added.
   const RepositorySyncer::LocalChange mark = RepositorySyncer::getLocalChange(cookie);
   const bool keepLocal = mark.generation != 0 && (mark.parts.whole || mark.parts.markers);
   // The edit's marker cues with their stamps, in list order.
   std::vector<std::pair<IdStamp, Cue>> local;
   for (const auto& entry : list.snapshot())
      if (entry.second.getFlags() & Cue::eMarker)
         local.push_back(entry);
   EditModifications modifications;
   modifications.setOrigin("Sarn");
   std::vector<Cue> toAdd;
   for (const Cue& server : serverCues) {
      const auto match = std::find_if(local.begin(), local.end(),
                                      [&](const auto& entry) { return entry.second.getServerID() == server.getServerID(); });
      if (match == local.end()) {
         toAdd.push_back(server);
         continue;
      }
      if (keepLocal)
         continue;
      const std::optional<Cue> current = list.getCuePoint(match->first);
      if (current && *current != server) {
         list.modifyCuePoint(match->first, [&server](Cue& cue) { cue = server; });
         modifications.add(EditModification(EditModification::eMarkerChange, EditModification::eMarkerChanged, match->first));
      }
   }
   for (auto entry = local.rbegin(); entry != local.rend(); ++entry) {
      // Markers never published (no server id) are the user's own: they stay, to be sent.
      if (entry->second.getServerID().empty() || keepLocal)
         continue;
      const bool onServer = std::any_of(serverCues.begin(), serverCues.end(),
                                        [&](const Cue& server) { return server.getServerID() == entry->second.getServerID(); });
      if (!onServer && list.removeCue(entry->first))
         modifications.add(EditModification(EditModification::eMarkerChange, EditModification::eMarkerRemoved, entry->first));
   }
   if (!toAdd.empty()) {
      for (const Cue& cue : toAdd)
         modifier->addCue(cue, false);
      modifications.add(EditModification(EditModification::eMarkerChange, EditModification::eMarkerAdded, IdStamp()));
   }
   if (!modifications.getChanges().empty()) {
      list.sort();
      modifier->addModification(modifications, true);
   }
}

} // namespace ZbSarn
