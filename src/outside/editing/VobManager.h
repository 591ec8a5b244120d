#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/LightweightVector.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/FrameRate.h"
#include "OS/LightweightString.h"
#include "outside/utility/Cookie.h"

#include <atomic>
#include <vector>

class Vob;
class VobClient;

// The views of edits (vobs) and their groups: views in one group (several sources of a
// multicam edit) play and move together. Made once, recorded once ("VobManager::instance");
// the group operations are static and work on the views' own lists (user-interface thread).
class EDITING_API VobManager
{
public:
   static VobManager* instance();

   // Puts the views in one group (a view belongs to one group at most).
   static void group(const std::vector<Zb::Ptr<Vob>>& views);
   // Takes the view out of its group.
   static void ungroup(Vob* view);
   static bool isGrouped(const Vob* view);
   // The members of the view's group in order; the view alone when it is in none; empty for
   // no view.
   static std::vector<Zb::Ptr<Vob>> getVobGroup(const Vob* view);
   static LightweightVector<Zb::Ptr<Vob>> getPlaybackGroup(const Zb::Ptr<Vob>& view);
   // The frame rate the group plays at: the view's edit's source rate; none without one.
   static Zb::FrameRate getGroupFrameRate(const Zb::Ptr<Vob>& view);
   // The open view of the edit, among the machines and groups; empty for none.
   static Zb::Ptr<Vob> getVobWithCookie(const Cookie& cookie);
   // The live view of that identifier; null for none (and for the empty identifier).
   static Zb::Ptr<Vob> getVobWithId(const LightweightString<char>& identifier);
   // Every open view of the edit, among the machines and groups, each once.
   static std::vector<Zb::Ptr<Vob>> getAllVobs(const Cookie& cookie);

   // A new view of the edit (opened through EditManager) with the identifier; empty when the
   // edit cannot be opened. Recorded with the cookie and identifier.
   static Zb::Ptr<Vob> createVob(const Cookie& cookie, const LightweightString<char>& identifier);
   // Closes a view: it stops being the record or source machine or the console focus.
   // Recorded with its identifier.
   static void closeVob(const Zb::Ptr<Vob>& view, bool flag);
   // Lets every view of the project left go: the machines (Vob::releaseMachines) and the
   // groups, so that no view of it is found again by its identifier. Recorded.
   static void closeAllVobs();
   // Makes the view the play machine (the console focus; null: none). Recorded.
   static void setPlayMachine(Vob* view, bool flag);
   // The machines' notices, issued on the thread that changed them (no payload): the console
   // focus (the play machine), the record machine and the source machine changed.
   static const int focusChangeMsgType_;
   static const int recordChangeMsgType_;
   static const int sourceChangeMsgType_;
   // The notifier of those notices; making it is not recorded.
   static GenericNotifier<NotifyMsg>& machineNotifier();
   // Keeps the view's state (time, marks) in its edit, so that the next view of the edit
   // opens with it (recorded with the edit's cookie).
   static void saveViewStateInEdit(const Zb::Ptr<Vob>& view);
   // Gives the client a view of its own on the same edit and time (recorded); the new view.
   static Zb::Ptr<Vob> moveToNewVob(VobClient* client, bool a, bool b);

   // Sticky clients follow a machine: a client sticky for view type 2 is given the play
   // machine's view whenever the console focus moves to a view (and at once, when there is
   // a play machine). A client leaves the list when removed or destroyed.
   static void addStickyClient(VobClient* client, int significantViewType);
   // A type of -1 removes the client whatever its type.
   static void removeStickyClient(VobClient* client, int significantViewType);
   static bool isStickyClient(const VobClient* client, int significantViewType);
   // Gives every sticky client of view type 2 the view (set_console_focus calls it).
   static void followPlayMachine(const Zb::Ptr<Vob>& view);

   // Whether a vob's total duration counts only the selection; false until set.
   static std::atomic<bool> totalDurationBySelection_;

   VobManager(const VobManager&) = delete;
   VobManager& operator=(const VobManager&) = delete;

private:
   VobManager() = default;
};
