/*
 * Finds, groups, opens and closes views, and moves sticky clients along with the play machine.
 * Groups and sticky clients sit in two lists private to this code, while the machines themselves
 * are kept by Vob. A focus change, through setPlayMachine or directly, runs set_console_focus,
 * which calls followPlayMachine before it issues its notice on machineNotifier. A group holds its
 * views, but the sticky list has plain pointers, so a client must be taken off it before it is
 * destroyed.
 */
#include "outside/editing/VobManager.h"

#include "outside/editing/EditManager.h"
#include "outside/editing/Vob.h"
#include "outside/utility/Journal.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

std::atomic<bool> VobManager::totalDurationBySelection_{false};

// The types are looked up by name once, during static initialisation, so the notices can be told
// apart by number.
const int VobManager::focusChangeMsgType_ = NotifyMsgTypeDictionary::instance().getType("VobManager::FocusChange");
const int VobManager::recordChangeMsgType_ = NotifyMsgTypeDictionary::instance().getType("VobManager::RecordChange");
const int VobManager::sourceChangeMsgType_ = NotifyMsgTypeDictionary::instance().getType("VobManager::SourceChange");

GenericNotifier<NotifyMsg>& VobManager::machineNotifier()
{
   // Never destroyed: guards may be released while the process ends.
   static auto* const notifier = new GenericNotifier<NotifyMsg>;
   return *notifier;
}

// The lambda runs on the first call only, so the journal gets one line however often the manager
// is asked for.
VobManager* VobManager::instance()
{
   static VobManager* const manager = [] {
      Journal::record("VobManager::instance");
      return new VobManager;
   }();
   return manager;
}

namespace {

std::vector<std::vector<Zb::Ptr<Vob>>>& groups()
{
   static std::vector<std::vector<Zb::Ptr<Vob>>> all;
   return all;
}

// The result points into groups(), so it must not be used after a group has been added or erased.
std::vector<Zb::Ptr<Vob>>* groupOf(const Vob* view)
{
   for (std::vector<Zb::Ptr<Vob>>& g : groups())
      for (const Zb::Ptr<Vob>& member : g)
         if (member.get() == view)
            return &g;
   return nullptr;
}

} // namespace

// Each view first leaves the group it was in, so no view ends up in two groups.
void VobManager::group(const std::vector<Zb::Ptr<Vob>>& views)
{
   for (const Zb::Ptr<Vob>& view : views)
      ungroup(view.get());
   groups().push_back(views);
}

void VobManager::ungroup(Vob* view)
{
   if (std::vector<Zb::Ptr<Vob>>* g = groupOf(view)) {
      std::erase_if(*g, [view](const Zb::Ptr<Vob>& member) { return member.get() == view; });
      // Dropping empty groups may move the others, so g is not used after this. A group of one
      // stays: when one of two views leaves, isGrouped is still true for the other.
      std::erase_if(groups(), [](const std::vector<Zb::Ptr<Vob>>& each) { return each.empty(); });
   }
}

bool VobManager::isGrouped(const Vob* view)
{
   return view && groupOf(view) != nullptr;
}

// A view in no group counts as a group of its own, so callers can loop over the result without a
// special case. The list is a copy, and changing it does not regroup anything.
std::vector<Zb::Ptr<Vob>> VobManager::getVobGroup(const Vob* view)
{
   if (!view)
      return {};
   if (std::vector<Zb::Ptr<Vob>>* g = groupOf(view))
      return *g;
   return {Zb::Ptr<Vob>(const_cast<Vob*>(view))};
}

LightweightVector<Zb::Ptr<Vob>> VobManager::getPlaybackGroup(const Zb::Ptr<Vob>& view)
{
   LightweightVector<Zb::Ptr<Vob>> members;
   for (const Zb::Ptr<Vob>& member : getVobGroup(view.get()))
      members.push_back(member);
   return members;
}

// The rate is that of the given view's own edit; the other members are not asked.
Zb::FrameRate VobManager::getGroupFrameRate(const Zb::Ptr<Vob>& view)
{
   if (!view || !view->getEdit())
      return Zb::eFrameRateNone;
   return view->getEdit()->getSourceFrameRate();
}

// The machines are tried before the groups, and the first match wins. A live view that is neither
// a machine nor grouped is not found here, unlike in getVobWithId.
Zb::Ptr<Vob> VobManager::getVobWithCookie(const Cookie& cookie)
{
   for (const Zb::Ptr<Vob>& view : {Vob::getRecordMachine(), Vob::getSourceMachine(), Vob::getPlayMachine(),
                                    Vob::getPreviousSourceMachine()})
      if (view && view->getCookie() == cookie)
         return view;
   for (const std::vector<Zb::Ptr<Vob>>& g : groups())
      for (const Zb::Ptr<Vob>& member : g)
         if (member->getCookie() == cookie)
            return member;
   return {};
}

// Searches every live view, oldest first, so the oldest wins if two bear the same identifier.
Zb::Ptr<Vob> VobManager::getVobWithId(const LightweightString<char>& identifier)
{
   if (identifier.empty())
      return {};
   for (Vob* view : Vob::liveVobs())
      if (view->getIdentifier() == identifier)
         return Zb::Ptr<Vob>(view);
   return {};
}

std::vector<Zb::Ptr<Vob>> VobManager::getAllVobs(const Cookie& cookie)
{
   std::vector<Zb::Ptr<Vob>> views;
   // The find keeps a view from being listed twice, for example when it is both the record and the
   // play machine, or a machine and a group member.
   const auto take = [&](const Zb::Ptr<Vob>& view) {
      if (view && view->getCookie() == cookie && std::find(views.begin(), views.end(), view) == views.end())
         views.push_back(view);
   };
   for (const Zb::Ptr<Vob>& view : {Vob::getRecordMachine(), Vob::getSourceMachine(), Vob::getPlayMachine(),
                                    Vob::getPreviousSourceMachine()})
      take(view);
   for (const std::vector<Zb::Ptr<Vob>>& g : groups())
      for (const Zb::Ptr<Vob>& member : g)
         take(member);
   return views;
}

// The journal line is written before the edit is opened, so a failed open is recorded too. The
// manager keeps no reference to the new view: the caller has to hold it.
Zb::Ptr<Vob> VobManager::createVob(const Cookie& cookie, const LightweightString<char>& identifier)
{
   Journal::record("VobManager::createVob", {cookie.asString().c_str(), identifier.c_str()});
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit)
      return {};
   Zb::Ptr<Vob> view(new Vob(edit));
   view->setIdentifier(identifier);
   return view;
}

// Only the roles this view holds are given up, so closing a view that is no machine sends no
// notice.
void VobManager::closeVob(const Zb::Ptr<Vob>& view, bool)
{
   if (!view)
      return;
   Journal::record("VobManager::closeVob", {view->getIdentifier().c_str()});
   if (Vob::getRecordMachine() == view)
      Vob::setRecordMachine({});
   if (Vob::getSourceMachine() == view)
      Vob::setSourceMachine({});
   if (get_console_focus() == view.get())
      set_console_focus(nullptr);
}

// Lets go of the machines and the groups. A view that a client still holds lives on.
void VobManager::closeAllVobs()
{
   Journal::record("VobManager::closeAllVobs");
   Vob::releaseMachines();
   groups().clear();
}

// Going through set_console_focus is what makes the sticky clients follow. A null view clears the
// focus.
void VobManager::setPlayMachine(Vob* view, bool)
{
   Journal::record("VobManager::setPlayMachine", {view ? view->getIdentifier().c_str() : "null"});
   set_console_focus(view);
}

Zb::Ptr<Vob> VobManager::moveToNewVob(VobClient* client, bool a, bool b)
{
   Vob* old = client ? client->getVob() : nullptr;
   if (!old)
      return {};
   Journal::record("VobManager::moveToNewVob", {old->getCookie().asString().c_str(), a ? "true" : "false", b ? "true" : "false"});
   Zb::Ptr<Vob> view(new Vob(old->getEdit()));
   view->setIdentifier(Vob::makeUniqueID());
   // The time is copied before the client is moved, so vobChanged already sees it. It also has to
   // be read first because the client may hold the last reference to the old view. Marks and
   // selection are not carried over.
   view->setCurrentTime(old->getCurrentTime(1));
   client->setVob(view);
   return view;
}

void VobManager::saveViewStateInEdit(const Zb::Ptr<Vob>& view)
{
   if (view)
      Journal::record("VobManager::saveViewStateInEdit", {view->getCookie().asString().c_str()});
}

namespace {

std::vector<std::pair<VobClient*, int>>& stickyClients()
{
   static std::vector<std::pair<VobClient*, int>> clients;
   return clients;
}

} // namespace

// A client may be listed once for each type, and a repeated pair is ignored. Type 2 is the one
// that follows the play machine, so such a client is given the present one at once.
void VobManager::addStickyClient(VobClient* client, int significantViewType)
{
   if (!client || isStickyClient(client, significantViewType))
      return;
   stickyClients().emplace_back(client, significantViewType);
   if (significantViewType == 2)
      if (const Zb::Ptr<Vob> play = Vob::getPlayMachine(); play && play.get() != client->getVob())
         client->setVob(play);
}

// A negative type removes all the client's entries, which is what ~VobClient asks for with -1.
void VobManager::removeStickyClient(VobClient* client, int significantViewType)
{
   std::erase_if(stickyClients(), [&](const std::pair<VobClient*, int>& entry) {
      return entry.first == client && (significantViewType < 0 || entry.second == significantViewType);
   });
}

bool VobManager::isStickyClient(const VobClient* client, int significantViewType)
{
   return std::any_of(stickyClients().begin(), stickyClients().end(), [&](const std::pair<VobClient*, int>& entry) {
      return entry.first == client && entry.second == significantViewType;
   });
}

void VobManager::followPlayMachine(const Zb::Ptr<Vob>& view)
{
   // A copy: a client given a view may add or remove sticky clients.
   const std::vector<std::pair<VobClient*, int>> clients = stickyClients();
   // The sticky test stands before getVob because a client removed during the walk may no longer
   // exist. Clients already showing the view are left alone, which spares them a needless
   // vobChanged.
   for (const auto& [client, type] : clients)
      if (type == 2 && isStickyClient(client, type) && client->getVob() != view.get())
         client->setVob(view);
}
