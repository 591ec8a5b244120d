// Markers brought in by the full synchronisation: the merge of a server marker list into an
// edit, and the review pop-up for markers new to the user.

#include "outside/editorpanels/ReviewPopup.h"
#include "outside/editing/EditModifier.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/ProjectEntry.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/sync/EntryHelpers.h"
#include "zbd/Sarn/sync/ServerNotices.h"

#include <map>

namespace ZbSarn {

namespace {

// Review markers: flagged as from a review and not approved.
bool isReviewMarker(const Cue& cue)
{
   return (cue.getFlags() & Cue::eSourceReview) && !(cue.getFlags() & Cue::eApproved);
}

// The newest server date the last synchronisation listed, in epoch seconds; 0 when no kept
// synchronisation names one.
int64_t lastListedServerSeconds()
{
   if (RepositorySyncer::getLastSyncTime() == 0)
      return 0;
   const std::tm date = Conversions::parseSarnDateString(RepositorySyncer::getLastServerModification());
   return date.tm_mday == 0 ? 0 : int64_t(Conversions::makeLogTime(date));
}

} // namespace

void ProjectEntry::checkForReviews(const std::vector<Cookie>& cookies) const
{
   // Markers and comments bear the server's times: they are new against the newest date the
   // server listed at the last synchronisation, never against this machine's clock. One of
   // that very second counts as new (the listing may have been read before it).
   const int64_t since = lastListedServerSeconds();
   const auto isNew = [since](int64_t created) { return created > 0 && created >= since; };
   ReviewPopup::CueMap reviews;
   for (const Cookie& cookie : cookies) {
      EditPtr edit;
      edit.i_open(cookie, eOpenNormal);
      if (!edit)
         continue;
      for (const auto& [stamp, cue] : edit->getCues().snapshot()) {
         if (!isReviewMarker(cue))
            continue;
         bool show = isNew(int64_t(uint32_t(cue.getReviewTime())));
         if (!show && ServerNotices::isMarkerRelevantToUser(cue))
            for (const Cue::Comment& comment : cue.getComments())
               if (isNew(comment.created)) {
                  show = true;
                  break;
               }
         if (show)
            reviews[cookie].push_back(cue);
      }
   }
   if (!reviews.empty())
      ReviewPopup::make(reviews);
}

void ProjectEntry::updateLocalCues(const Cookie& cookie, const std::vector<Cue>& serverCues) const
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   const EditModifier modifier(edit, L"Sarn");
   if (!modifier)
      return;
   CueList& list = modifier->getCues();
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
      const std::optional<Cue> current = list.getCuePoint(match->first);
      if (current && *current != server) {
         list.modifyCuePoint(match->first, [&server](Cue& cue) { cue = server; });
         modifications.add(EditModification(EditModification::eMarkerChange, EditModification::eMarkerChanged, match->first));
      }
   }
   for (auto entry = local.rbegin(); entry != local.rend(); ++entry) {
      // Markers never published (no server id) are the user's own: they stay, to be sent.
      if (entry->second.getServerID().empty())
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
