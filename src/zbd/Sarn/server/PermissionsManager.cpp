/*
 * Decides what the user may change, create, delete and export, and keeps track of who owns which
 * sequence. Rights, the user list, the recorded owners and a server connection of its own live in
 * one State for the whole process, behind one lock; setters change it from outside and the queries
 * read it at each call. updateServer must have run on a live connection before the user list can
 * be fetched or ownership claimed on the server. An owner change goes through setOwner, which asks
 * the server first, or through sarnSetOwner, which only records it.
 */
#include "zbd/Sarn/server/PermissionsManager.h"

#include "OSPrivate/HTTPRequest.h"
#include "OSPrivate/OSPrivate.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/Oledb.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnAsset.h"
#include "zbd/Sarn/server/SarnConnection.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

namespace ZbSarn {

namespace {

struct State
{
   // Recursive because methods that hold it call others that take it again, such as updateServer
   // calling setEditingAllowed.
   std::recursive_mutex lock;
   uint32_t caps = 0;
   PermissionsManager* instance = nullptr;
   iHTTPServer::ConnectionRequest request;
   Server server;
   std::vector<iPermissionsManager::User> userList;
   // A missing entry means that no owner has been recorded yet, which is not the same as an entry
   // with an empty name. Keyed by cookie, and emptied when the project changes.
   std::map<Cookie, LightweightString<wchar_t>> owners;
   bool localExport = false;
   bool canCreateProjects = true;
   bool lockedMetadataWrite = true;
   bool metadataWrite = true;
   // Grows with each updateServer, so a caller can compare it with a value seen earlier to learn
   // whether the server was updated since.
   unsigned updates = 0;
};

State& state()
{
   // Built at the first call, which the language makes thread-safe, so it doesn't depend on the
   // order in which other static objects are set up.
   static State s;
   return s;
}

bool inRemoteSpace()
{
   return ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote;
}

eLogType logTypeOf(const EditPtr& edit)
{
   // A null edit gives eLogNone, so callers that compare with eLogSequence turn it away without a
   // null check of their own.
   return edit ? edit->content().getLogType() : eLogNone;
}

bool isImage(const Cookie& cookie)
{
   return (EditInfo(cookie).getFlags() & EditInfo::eImage) != 0;
}

bool isLinked(const EditPtr& edit)
{
   // The edit must not be null. It counts as linked when it was imported or when an ID of the
   // server is associated with its cookie.
   return edit->isImported() || !ExtIDMgr::getAssociatedID(edit->getCookie(), L"Sarn").empty();
}

// Sets or clears one right; true when it changed.
bool change(bool State::*right, bool allowed)
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   // The result lets the setters notify only on a real change, and only after the lock is left.
   if (state().*right == allowed)
      return false;
   state().*right = allowed;
   return true;
}

bool get(bool State::*right)
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   return state().*right;
}

// Whether an owner is recorded for the sequence, and which.
bool recordedOwner(const EditPtr& edit, LightweightString<wchar_t>& owner)
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   const auto found = state().owners.find(edit->getCookie());
   if (found == state().owners.end())
      return false;
   owner = found->second;
   return true;
}

// One line per change of owner, once it is recorded: from the owner recorded before when
// there was one; no owner reads "nobody".
void logOwnerChange(const char* prefix, const EditPtr& edit, const LightweightString<wchar_t>* former,
                    const LightweightString<wchar_t>& owner)
{
   const auto shown = [](const LightweightString<wchar_t>& name) {
      return name.empty() ? LightweightString<wchar_t>(L"nobody") : name;
   };
   if (former)
      LogBoth("%sSet owner of %ls from %ls to %ls\n", prefix, edit->getName().c_str(), shown(*former).c_str(),
              shown(owner).c_str());
   else
      LogBoth("%sSet owner of %ls to %ls\n", prefix, edit->getName().c_str(), shown(owner).c_str());
}

void recordOwner(const EditPtr& edit, const LightweightString<wchar_t>& owner)
{
   {
      // The lock covers the map alone. The edit is told outside it, so that work done there
      // doesn't keep other threads waiting for State.
      std::lock_guard<std::recursive_mutex> hold(state().lock);
      state().owners[edit->getCookie()] = owner;
   }
   edit->setOwner(owner);
}

bool serverUsable()
{
   // Needs both: the manager's own connection, bound by updateServer, and a Connection that is up
   // now. The first may outlast the second.
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   return state().server.getHTTPServer() && Connection::instance()->isConnected();
}

} // namespace

PermissionsManager::PermissionsManager()
   : ZbResourceTypeBase("Sarn::PermissionsManager", makeKind("SRPM"), 999), iPermissionsManager("Sarn")
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   state().caps = 1 | eCapsProjectUsers | eCapsEditing;
   // The manager built last is the one that notify speaks to.
   state().instance = this;
}

PermissionsManager::~PermissionsManager()
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   // Clears the pointer only if it is still this object's, so a manager built before this one is
   // destroyed stays registered.
   if (state().instance == this)
      state().instance = nullptr;
}

void PermissionsManager::notify()
{
   // The listeners are told without the lock; the manager lives until the module closes.
   PermissionsManager* manager = nullptr;
   {
      std::lock_guard<std::recursive_mutex> hold(state().lock);
      manager = state().instance;
   }
   // With no manager there is nobody to tell, but the new right is already in State and a later
   // manager will read it.
   if (manager)
      manager->notifier_.issueNotification(NotifyMsg(), NotifyMsgTypeDictionary::instance().generalType());
}

void PermissionsManager::setProjectCreationAllowed(bool allowed)
{
   if (change(&State::canCreateProjects, allowed))
      notify();
}
void PermissionsManager::setMetadataWriteAccess(bool allowed)
{
   if (change(&State::metadataWrite, allowed))
      notify();
}
void PermissionsManager::setLockedMetadataWriteAccess(bool allowed)
{
   if (change(&State::lockedMetadataWrite, allowed))
      notify();
}
void PermissionsManager::setLocalExportAllowed(bool allowed)
{
   // The result is dropped and no listener is told; canExport reads the value afresh at each call.
   change(&State::localExport, allowed);
}
bool PermissionsManager::isProjectCreationAllowed()
{
   return get(&State::canCreateProjects);
}
bool PermissionsManager::hasMetadataWriteAccess()
{
   return get(&State::metadataWrite);
}
bool PermissionsManager::hasLockedMetadataWriteAccess()
{
   return get(&State::lockedMetadataWrite);
}
bool PermissionsManager::isLocalExportAllowed()
{
   return get(&State::localExport);
}

void PermissionsManager::setEditingAllowed(bool allowed)
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   // Touches the editing bit alone, so the other capabilities set by the constructor stay.
   state().caps = allowed ? state().caps | eCapsEditing : state().caps & ~uint32_t(eCapsEditing);
}

void PermissionsManager::setCurrentUser(const iHTTPServer::ConnectionRequest& request)
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   state().request = request;
}

// Called to take over the state of Connection. A bound but not yet connected server only yields
// its request details; the manager's own HTTP connection is made from them once Connection is
// connected.
void PermissionsManager::updateServer()
{
   const Connection* connection = Connection::instance();
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   if (connection->getServer().getHTTPServer()) {
      state().request = connection->getConnectionDetails();
      if (connection->isConnected()) {
         state().server.setServer(OSPrivate()->network()->createHTTPServer(state().request));
         // The names belong to the former connection. Emptying the list makes the next getUserList
         // ask the new server.
         state().userList.clear();
      }
   }
   // Runs with or without a server, so editing also follows the application ID while offline.
   setEditingAllowed(connection->getAppID() == L"fable");
   ++state().updates;
}

unsigned PermissionsManager::getServerUpdates()
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   return state().updates;
}

// The name in the stored connection request. getCurrentUser asks Connection or the project space
// instead, so the two may differ, and the ownership checks use getCurrentUser.
LightweightString<wchar_t> PermissionsManager::getUserName()
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   return state().request.credentials.getUserName();
}

uint32_t PermissionsManager::getCaps()
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   return state().caps;
}

bool PermissionsManager::isActive()
{
   return inRemoteSpace();
}

bool PermissionsManager::canManageCurrentProjectSpace()
{
   return inRemoteSpace();
}

bool PermissionsManager::canCreateProjects()
{
   return isProjectCreationAllowed();
}

bool PermissionsManager::canExport(int32_t formatGroup)
{
   // Both overloads depend on the local export right; this one also admits just two format groups,
   // the other refuses one format by name.
   return (formatGroup == 3 || formatGroup == 4) && isLocalExportAllowed();
}

bool PermissionsManager::canExport(const LightweightString<char>& formatName)
{
   return isLocalExportAllowed() && formatName != "WMV";
}

Zb::Ptr<Zb::Guard> PermissionsManager::addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   return notifier_.addListener(callback, NotifyMsgTypeDictionary::instance().generalType());
}

void PermissionsManager::flushOnProjectChange()
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   // Owners recorded for the former project must not remain: setOwner returns early when the
   // recorded owner equals the new one, and would trust a stale entry.
   state().owners.clear();
}

namespace {

LightweightString<wchar_t> currentUserName()
{
   const Connection* connection = Connection::instance();
   // Offline the name comes from the project space, so that ownership can be compared without a
   // server.
   return connection->isConnected() ? connection->getUser().credentials_.getUserName()
                                    : RepositorySyncer::getUserFromProjectSpace(LightweightString<wchar_t>());
}

} // namespace

iPermissionsManager::User PermissionsManager::getCurrentUser()
{
   User user;
   user.userName_ = currentUserName();
   // Role 1 is an administrator, 0 anybody else. Offline it is 0 for everybody.
   user.role_ = Connection::instance()->isConnected() && Connection::instance()->getUser().administrator_ ? 1 : 0;
   return user;
}

bool PermissionsManager::isHeldByAnotherUser(const EditPtr& edit)
{
   if (!edit)
      return false;
   const LightweightString<wchar_t> owner = edit->getOwner();
   // A sequence without an owner is not held by another user, and neither is a null edit.
   return owner != kNoOwner && owner != currentUserName();
}

// Fetches the list once and then answers from State; the caller gets a copy. The lock is held
// through the requests, pictures included, so other users of State wait for them.
std::vector<iPermissionsManager::User> PermissionsManager::getUserList()
{
   std::lock_guard<std::recursive_mutex> hold(state().lock);
   std::vector<User>& users = state().userList;
   if (!inRemoteSpace()) {
      users.clear();
      return users;
   }
   // Only a filled list counts as fetched. After a failed or empty reply the list is still empty,
   // and the next call asks again.
   if (!users.empty() || !Connection::instance()->isConnected() || !state().server.getHTTPServer())
      return users;
   HTTPRequest request(Server::getEndPoint(eUsers));
   request.addOpt(L"details", L"basic");
   const Zb::Ptr<JSON::Element> reply = state().server.get(request.asString(HTTPRequest::eEscaped));
   if (!reply || !reply->isArray())
      return users;
   const LightweightString<wchar_t> resources = getProjectSpaceResourcesDir();
   for (const Zb::Ptr<JSON::Element>& each : reply->getChildren()) {
      if (!each || !each->isObject())
         continue;
      User user;
      user.userName_ = each->getWString("username");
      user.fullName_ = each->getWString("fullname");
      const LightweightString<wchar_t> thumbnail = each->getWString("thumbnail");
      // Both names come from the server and make a file name: only plain names are used.
      if (!thumbnail.empty() && RepositorySyncer::isSafeFolderName(thumbnail) &&
          RepositorySyncer::isSafeFolderName(user.userName_)) {
         const LightweightString<wchar_t> picture = resources + user.userName_ + L"." + getExtension(thumbnail);
         std::error_code error;
         // A picture already on disk is used without asking the server. The overload with an error
         // code doesn't throw, and an error reads as not there, which leads to a download.
         if (std::filesystem::exists(std::filesystem::path(toUTF8(picture).c_str()), error))
            user.picture_ = picture;
         else {
            std::filesystem::create_directories(std::filesystem::path(toUTF8(resources).c_str()), error);
            const Zb::Ptr<iHTTPServer> http = state().server.getHTTPServer();
            const Zb::Ptr<iHTTPResponse> image =
               http ? http->get(Server::makeFileURI(L"images", thumbnail)) : Zb::Ptr<iHTTPResponse>();
            // The path is set only when the picture was really saved. A failure costs the user the
            // picture, not the place in the list.
            if (image && LoggingJSONServer::isSuccess(image->getStatus()) && Server::saveResponseToFile(image, picture))
               user.picture_ = picture;
         }
      }
      users.push_back(user);
   }
   return users;
}

bool PermissionsManager::isModificationAllowed(const Cookie& cookie, const LogAttribute& attribute,
                                               const LightweightString<wchar_t>& value)
{
   // An attribute of type 1 may be changed on an edit but not emptied; a document accepts type 7
   // only. Other kinds of cookie aren't restricted here.
   if (cookie.kind() == Cookie::eEdit)
      return attribute.getType() != 1 || !value.empty();
   if (cookie.kind() == Cookie::eDocument)
      return attribute.getType() == 7;
   return true;
}

bool PermissionsManager::isModificationAllowed(const Cookie& cookie, const EditModification& modification)
{
   // The rules below hold in remote project spaces only, and never for the current project's own
   // cookie.
   if (!inRemoteSpace() || cookie == EditManager::getCurrentProjectID())
      return true;
   const bool metadataWrite = hasMetadataWriteAccess();
   if (cookie.kind() == Cookie::eDocument)
      return modification.getAttributeType() != 1 && metadataWrite;
   if (cookie.kind() != Cookie::eEdit)
      return true;
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit)
      return true;
   const int32_t kind = modification.getKind();
   // An edit the server doesn't know may take a modification of kind 17 and no other.
   if (!isLinked(edit))
      return kind == 17;
   const LightweightString<wchar_t> user = getCurrentUser().userName_;
   if (kind == 17)
      return !isImage(cookie) && metadataWrite && (canModifyProject(Zb::ProjectSummary()) || edit->getOwner() == user);
   const bool sequence = logTypeOf(edit) == eLogSequence;
   // A sequence needs the user as its owner, and the right to modify the project doesn't replace
   // that: "bob" can't change a sequence owned by "ann" even in a project he may edit. For other
   // edits the project's rights decide.
   if (sequence ? edit->getOwner() != user : !canModifyProject(Zb::ProjectSummary()))
      return false;
   // Kind 3 changes an attribute, so it alone goes on to the checks by attribute type.
   if (kind != 3)
      return true;
   const LogAttribute attribute = Zb::CurrentProject::findAttribute(LogAttribute::eType(modification.getAttributeType()));
   if (!isModifiable(edit, attribute))
      return false;
   if (sequence)
      return true;
   // An image's name is refused by isModifiable already.
   if (attribute.getType() == 1 || attribute.getType() == 23)
      return hasLockedMetadataWriteAccess();
   return metadataWrite;
}

bool PermissionsManager::isModifiable(const EditPtr& edit, const LogAttribute& attribute)
{
   if (!edit)
      return false;
   // Custom attributes are judged by their own rule before the image test, so an image may accept
   // one although it takes only type 7 of the others.
   if (attribute.isCustomAttribute())
      return attribute.isApplicableTo(logTypeOf(edit));
   const int32_t type = attribute.getType();
   if (isImage(edit->getCookie()))
      return type == 7;
   // Log types not listed here accept no change of a built-in attribute.
   switch (int32_t(logTypeOf(edit))) {
   case 1:
   case 4:
   case 8:
   case 16:
   case 1024: {
      static const int32_t clipTypes[] = {1, 4, 7, 16, 18, 23, 49, 51, 60};
      // Type 62 is added for eLogClip alone, not for the other log types that share the table.
      return std::find(std::begin(clipTypes), std::end(clipTypes), type) != std::end(clipTypes) ||
             (type == 62 && logTypeOf(edit) == eLogClip);
   }
   case 2:
      return type == 1 || type == 7 || type == 16 || type == 20;
   default:
      return false;
   }
}

bool PermissionsManager::canModifyProject(Zb::ProjectSummary summary)
{
   // An invalid summary stands for the current project; it is taken by value so it can be filled
   // in here.
   if (!summary.isValid())
      summary = EditManager::getProjectSummary(EditManager::getCurrentProjectID(), LightweightString<wchar_t>());
   const LightweightString<wchar_t> user = getCurrentUser().userName_;
   // One of three is enough. In a read-only project owned by "ann" with the editor "bob", both may
   // modify it and "cid" may not; without the read-only mark all three may.
   return summary.ownerName_ == user || !summary.readOnly_ ||
          std::find(summary.editors_.begin(), summary.editors_.end(), user) != summary.editors_.end();
}

bool PermissionsManager::canDeleteProject(Zb::ProjectSummary summary)
{
   // The owner also needs the metadata right, an administrator doesn't. An invalid summary isn't
   // replaced by the current project as in canModifyProject, so the caller must pass the project
   // meant.
   if (hasMetadataWriteAccess() && summary.ownerName_ == getCurrentUser().userName_)
      return true;
   return Connection::instance()->getUser().administrator_;
}

bool PermissionsManager::canCreate(const Cookie& cookie, eLogType logType)
{
   if (!canModifyProject(Zb::ProjectSummary()))
      return false;
   if (logType == 4 || logType == 8)
      return false;
   // Log type 16 is refused for an image only; 4 and 8 are refused for everything.
   return logType != 16 || !isImage(cookie);
}

std::vector<iPermissionsManager::LockedSequence> PermissionsManager::getLockedSequences(const Zb::ProjectSummary& summary)
{
   std::vector<LockedSequence> locked;
   if (summary.cookie_.kind() == Cookie::eInvalid)
      return locked;
   // A missing file leaves the table closed.
   const oledb table(getObjectTableFile(summary.cookie_, LightweightString<wchar_t>()), 2147483647, false);
   const int32_t owner = table.findField("owner");
   const int32_t cookie = table.findField("cookie");
   const int32_t name = table.findField("name");
   // Older or foreign tables may lack a column, which gives a negative index; such a table yields
   // no locked sequences.
   if (!table.isOpen() || owner < 0 || cookie < 0 || name < 0)
      return locked;
   for (size_t record = 0; record < table.getNumRecords(); ++record) {
      const LightweightString<char> recordOwner = table.getField(record, owner);
      // A name in the owner field is what makes a sequence locked, so those of the current user
      // are listed too.
      if (!recordOwner.empty())
         locked.push_back({fromUTF8(table.getField(record, name)), Cookie(table.getField(record, cookie)), recordOwner});
   }
   return locked;
}

// The server decides first: with a usable connection the owner is recorded only after the server
// agreed, so a refusal leaves State and the edit alone. Without one the change is recorded locally
// right away. The parameter notify hides the method of that name and controls the modification
// sent for the edit.
void PermissionsManager::setOwner(const Cookie& cookie, const LightweightString<wchar_t>& owner, int32_t, bool notify)
{
   if (!inRemoteSpace())
      return;
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit || logTypeOf(edit) != eLogSequence)
      return;
   LightweightString<wchar_t> former;
   const bool known = recordedOwner(edit, former);
   // An unchanged owner ends here without a request, a log line or a modification.
   if (known && former == owner)
      return;
   const bool toServer = serverUsable();
   if (!toServer || setSarnOwner(edit, owner)) {
      recordOwner(edit, owner);
      logOwnerChange(toServer ? "Sarn " : "", edit, known ? &former : nullptr, owner);
   }
   if (notify)
      addModification(edit, EditModification(24), true);
}

bool PermissionsManager::setSarnOwner(const EditPtr& edit, const LightweightString<wchar_t>& owner)
{
   if (!edit || !serverUsable())
      return false;
   const LightweightString<wchar_t> id = CompoundID::getComponent(ExtIDMgr::getAssociatedID(edit->getCookie(), L"Sarn"), L"id");
   if (Connection::instance()->getCurrentProjectID() < 0 || id.empty())
      return false;
   // The owner's name isn't part of the request: kNoOwner releases the sequence, any other value
   // acquires it. For the ID 42 the URL ends in /42/release or /42/acquire.
   const LightweightString<wchar_t> url = Server::getEndPoint(eSequences) + L"/" + OSPrivate()->network()->escapeURL(id) +
                                          (owner == kNoOwner ? L"/release" : L"/acquire");
   Zb::Ptr<iHTTPResponse> reply;
   {
      std::lock_guard<std::recursive_mutex> hold(state().lock);
      reply = state().server.put(LightweightString<wchar_t>(), url);
   }
   // Only eOK counts as agreement; no answer and other statuses, even successful ones, leave the
   // owner as it was.
   if (!reply || reply->getStatus() != iHTTPResponse::eOK)
      return false;
   // setOwner logs the change once it is recorded.
   RepositorySyncer::updateLastSyncTime();
   return true;
}

// Records an owner without asking the server, for changes that need no request. Unlike setOwner it
// doesn't look at the project space and always sends the modification once the owner has changed.
void PermissionsManager::sarnSetOwner(const EditPtr& edit, const LightweightString<wchar_t>& owner)
{
   if (logTypeOf(edit) != eLogSequence)
      return;
   LightweightString<wchar_t> former;
   const bool known = recordedOwner(edit, former);
   if (known && former == owner)
      return;
   recordOwner(edit, owner);
   logOwnerChange("Sarn ", edit, known ? &former : nullptr, owner);
   addModification(edit, EditModification(24), true);
}

} // namespace ZbSarn
