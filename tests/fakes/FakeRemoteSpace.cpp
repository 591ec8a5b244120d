// A plug-in module offering a remote project space (resource type 26, as the Sarn module
// registers its own) whose answers a test scripts.
#include "fakes/FakeRemoteSpace.h"

#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "edit/iMediaFileRepository.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/DragDropExporter.h"
#include "outside/editing/iSoftwareUpdateChecker.h"

#include <chrono>
#include <string>

namespace {

// Lives as long as the module: a test reads it only while the module is loaded.
FakeRemoteSpaceScript& script()
{
   // Created on first use and shared by the components and the exported functions, so what a test
   // sets through fakeRemoteSpaceScript reaches them.
   static FakeRemoteSpaceScript instance;
   return instance;
}

std::string narrow(const std::wstring& text)
{
   // Each wchar_t is cut down to one char, so only ASCII hosts, users and ids appear in the call
   // log as they were written.
   return std::string(text.begin(), text.end());
}

// Keeps no state of its own: connection, user and call log live in the script, and each method
// works on them under the script's lock. That lock is not recursive, so no method may call another
// one while holding it.
class FakeRemoteSpace : public iRemoteProjectSpace, public iMediaFileRepository, public ZbResourceTypeBase
{
public:
   FakeRemoteSpace() : ZbResourceTypeBase("Fake::RemoteSpace", 0x50535246, 26) {}

   // The name is given at all times, the server id, host and user only while connected. The user
   // stays empty between connect, which clears it, and signIn, which sets it.
   Description getDescription() const override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      Description description;
      description.name_ = s.name.c_str();
      description.shortName_ = s.name.c_str();
      if (s.connected) {
         description.serverID_ = s.connectedID.c_str();
         description.connection_.host = s.connectedHost.c_str();
         description.connection_.credentials = Credentials(s.user.c_str(), L"");
      }
      return description;
   }

   // Probes a host without touching the connection state. The answer is the current description
   // with id and connection replaced by the probed host's.
   Description canConnect(const iHTTPServer::ConnectionRequest& request) const override
   {
      FakeRemoteSpaceScript& s = script();
      // Has to come before the lock below is taken: getDescription locks the same mutex and would
      // deadlock afterwards.
      Description description = getDescription();
      const std::wstring host = request.host.c_str();
      // A unique_lock, since the wait at the gate must release the mutex; otherwise openGate could
      // not get in to erase the host.
      std::unique_lock<std::mutex> hold(s.lock);
      if (s.gatedHosts.count(host)) {
         s.waitingAtGate.insert(host);
         // Bounded, so that a test that fails before opening the gate does not hang.
         s.gateOpened.wait_for(hold, std::chrono::seconds(60), [&] { return !s.gatedHosts.count(host); });
         s.waitingAtGate.erase(host);
      }
      // Logged after the gate, so a probe still held there shows in waitingAtGate but not yet in
      // calls.
      s.calls.push_back("canConnect " + narrow(host));
      const auto found = s.serverIDs.find(host);
      if (found == s.serverIDs.end()) {
         Description none;
         const auto refused = s.connectResults.find(host);
         // A listed 0 means success for connect and cannot serve as a refusal. For a host without
         // an id, a listed 5 gives 5, while a listed 0 or no entry gives eLogInUnreachable.
         none.refusal_ = refused != s.connectResults.end() && refused->second != 0 ? refused->second : eLogInUnreachable;
         return none;
      }
      description.serverID_ = found->second.c_str();
      description.connection_ = request;
      return description;
   }

   // Logs the attempt, then moves the scripted state to the host. A failure changes nothing: an
   // earlier connection and its user stay.
   eLogInRC connect(const iHTTPServer::ConnectionRequest& request, const LoggerHandle&) override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      const std::wstring host = request.host.c_str();
      // The port is added only when it is not 0: host srv gives "connect srv:8080" with port 8080
      // and "connect srv" with port 0.
      s.calls.push_back("connect " + narrow(host) + (request.port ? ":" + std::to_string(request.port) : ""));
      const auto result = s.connectResults.find(host);
      const auto id = s.serverIDs.find(host);
      // A listed failure wins over an id, so a host can answer canConnect and still refuse
      // connect.
      if (result != s.connectResults.end() && result->second != 0)
         return eLogInRC(result->second);
      if (id == s.serverIDs.end())
         return eLogInUnreachable;
      s.connected = true;
      s.connectedHost = host;
      s.connectedID = id->second;
      s.user.clear();
      return eLogInSuccess;
   }

   // A signInResult other than 0 is returned before any password is looked at. After that, a user
   // listed in passwords must match the entry, and an unlisted one gets in with any password. A
   // failure leaves the earlier user in place.
   eLogInRC signIn(const Credentials& credentials) override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      const std::wstring user = credentials.getUserName().c_str();
      s.calls.push_back("signIn " + narrow(user));
      if (s.signInResult != 0)
         return eLogInRC(s.signInResult);
      const auto password = s.passwords.find(user);
      if (password != s.passwords.end() && password->second != credentials.getPassword().c_str())
         return eLogInRefused;
      s.user = user;
      return eLogInSuccess;
   }

   // connectedHost and connectedID keep their values, but getDescription reads them only while
   // connected is set.
   void disconnect() override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      s.calls.push_back("disconnect");
      s.connected = false;
      s.user.clear();
   }

   // Just logs the request and leaves the connection state alone. Server id S1, addresses a (port
   // 80) and b (port 0) and user joe give "workOffline S1 a:80 b joe".
   void workOffline(const std::vector<iHTTPServer::ConnectionRequest>& addresses, const LightweightString<wchar_t>& serverID,
                    const Credentials& credentials) override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      std::string call = "workOffline " + narrow(std::wstring(serverID.c_str()));
      for (const iHTTPServer::ConnectionRequest& address : addresses)
         call += " " + narrow(std::wstring(address.host.c_str())) + (address.port ? ":" + std::to_string(address.port) : "");
      s.calls.push_back(call + " " + narrow(std::wstring(credentials.getUserName().c_str())));
   }

   bool isConnected() const override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.connected;
   }

   std::vector<LightweightString<wchar_t>> getCustomAttributeTemplates() override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      std::vector<LightweightString<wchar_t>> names;
      for (const std::wstring& name : s.templates)
         names.push_back(name.c_str());
      return names;
   }

   std::vector<LogAttribute> getCustomLogAttributes() const override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      std::vector<LogAttribute> fields;
      for (const std::wstring& name : s.customFields)
         fields.emplace_back(UIString(LightweightString<wchar_t>(name.c_str())), LightweightString<char>("fake"), 'u', 3, 0,
                             LogAttribute::eNoType);
      return fields;
   }

   LightweightString<wchar_t> getCustomAttributeTemplate() override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.currentTemplate.c_str();
   }

   // Takes any name, even one missing from templates. Each choice is appended to templatesSet, so
   // a test also sees repeated settings, which currentTemplate alone would hide.
   void setCustomAttributeTemplate(const LightweightString<wchar_t>& name) override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      s.currentTemplate = name.c_str();
      s.templatesSet.push_back(name.c_str());
   }

   Zb::Ptr<iHostImage> getThumbnail(const Cookie& project) override
   {
      std::pair<int, int> size;
      {
         // The inner scope releases the lock before the call into the media services below, so the
         // script is not held while code outside this module runs.
         FakeRemoteSpaceScript& s = script();
         std::lock_guard<std::mutex> hold(s.lock);
         const auto found = s.thumbnails.find(project.asString().c_str());
         if (found == s.thumbnails.end())
            return {};
         size = found->second;
      }
      return OS()->mediaServices()->createHostSurface(XY<int>(size.first, size.second));
   }
};

// The permissions manager of the process while the script asks for it; the local manager's
// answers otherwise.
class FakePermissions : public LocalPermissionsManager, public ZbResourceTypeBase
{
public:
   FakePermissions() : LocalPermissionsManager("Fake"), ZbResourceTypeBase("Fake::Permissions", 0x50524d46, 1000) {}

   // Scripted only while permissions is set, as are getUserList and getCaps. A current user
   // missing from users still gets a name, with the role left at its default; if a name is listed
   // twice, the last entry's role counts.
   User getCurrentUser() override
   {
      if (!scripted())
         return LocalPermissionsManager::getCurrentUser();
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      User user;
      user.userName_ = s.currentUser.c_str();
      for (const FakeRemoteSpaceScript::User& known : s.users)
         if (known.name == s.currentUser)
            user.role_ = known.role;
      return user;
   }

   std::vector<User> getUserList() override
   {
      // The local manager's list is its one user.
      if (!scripted())
         return {LocalPermissionsManager::getCurrentUser()};
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      std::vector<User> list;
      for (const FakeRemoteSpaceScript::User& known : s.users) {
         User user;
         user.userName_ = known.name.c_str();
         user.role_ = known.role;
         list.push_back(user);
      }
      return list;
   }

   uint32_t getCaps() override
   {
      if (!scripted())
         return LocalPermissionsManager::getCaps();
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.caps;
   }

   // Follows either switch, unlike the other rights, which look at rightsScripted alone. With
   // neither set the answer is true without asking the base; otherwise the script's
   // canModifyProject decides.
   bool canModifyProject(Zb::ProjectSummary) override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return !(s.permissions || s.rightsScripted) || s.canModifyProject;
   }

   // The rights below answer as the script says once fakeAddPermissions was called.
   bool canDeleteProject(Zb::ProjectSummary summary) override
   {
      return rightsScripted() ? answer(&FakeRemoteSpaceScript::canDeleteProject)
                              : LocalPermissionsManager::canDeleteProject(summary);
   }
   bool isCustomMetadataDefinitionAllowed() override
   {
      return rightsScripted() ? answer(&FakeRemoteSpaceScript::customMetadataAllowed)
                              : LocalPermissionsManager::isCustomMetadataDefinitionAllowed();
   }
   bool canCreateProjects() override
   {
      return rightsScripted() ? answer(&FakeRemoteSpaceScript::canCreateProjects) : LocalPermissionsManager::canCreateProjects();
   }
   bool canCreate(const Cookie& cookie, eLogType logType) override
   {
      return rightsScripted() ? answer(&FakeRemoteSpaceScript::canCreateLogs) : LocalPermissionsManager::canCreate(cookie, logType);
   }
   bool canManageCurrentProjectSpace() override
   {
      return rightsScripted() ? answer(&FakeRemoteSpaceScript::canManageSpace)
                              : LocalPermissionsManager::canManageCurrentProjectSpace();
   }
   std::vector<LockedSequence> getLockedSequences(const Zb::ProjectSummary& summary) override
   {
      if (!rightsScripted())
         return LocalPermissionsManager::getLockedSequences(summary);
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      std::vector<LockedSequence> locked;
      for (const auto& [name, owner] : s.lockedSequences) {
         LockedSequence sequence;
         sequence.name_ = name.c_str();
         // Numbered by position: the size is read before the push, so the first sequence gets 1
         // and the second 2.
         sequence.cookie_ = Cookie('E', locked.size() + 1);
         sequence.owner_ = owner.c_str();
         locked.push_back(sequence);
      }
      return locked;
   }

private:
   // The pointer to member lets one locked read serve any bool of the script. The lock is gone on
   // return, so a caller can ask rightsScripted first and then call this again or the base.
   static bool answer(bool FakeRemoteSpaceScript::*field)
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.*field;
   }

   // Set by fakeAddPermissions and cleared by the script's reset, after which these rights come
   // from the local manager again.
   static bool rightsScripted() { return answer(&FakeRemoteSpaceScript::rightsScripted); }

   // The base's answers may call back into this class: the lock is never held around them.
   static bool scripted()
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.permissions;
   }
};

// Shares projects between machines; its user is the script's.
class FakeProjectShare : public iProjectShare, public ZbResourceTypeBase
{
public:
   FakeProjectShare() : ZbResourceTypeBase("Fake::ProjectShare", 0x48535046, 27) {}

   LightweightString<wchar_t> getCurrentUserName() override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.shareUser.c_str();
   }
};

// Answers from the script.
class FakeDragDropExporter : public iDragDropExporter, public ZbResourceTypeBase, public virtual iObject
{
public:
   FakeDragDropExporter() : ZbResourceTypeBase("Fake::DragDropExporter", 0x50444446, 23) {}

   bool isDraggable(const Cookie& item) override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.draggableLogs.count(item.asString().c_str()) != 0;
   }
   // The files do not depend on the logs: the logs are only appended to logsDragged, unchecked
   // against draggableLogs, and each path in dragFiles gets a new holder.
   std::vector<Zb::Ptr<iFileHolder>> getFilesForLogs(const std::vector<Cookie>& logs) override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      for (const Cookie& log : logs)
         s.logsDragged.push_back(log.asString().c_str());
      std::vector<Zb::Ptr<iFileHolder>> files;
      for (const std::wstring& path : s.dragFiles)
         files.push_back(Zb::Ptr<iFileHolder>(new Glib::SimpleFileHolder(path.c_str())));
      return files;
   }
   std::vector<Zb::Ptr<iFileHolder>> getFilesForMarkers(const Cookie&, const std::vector<Cue>&) override { return {}; }

   std::vector<LightweightString<wchar_t>> getFormats() override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      std::vector<LightweightString<wchar_t>> out;
      for (const std::wstring& format : s.dragFormats)
         out.push_back(format.c_str());
      return out;
   }

   LightweightString<wchar_t> getDefaultFormat() override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.defaultDragFormat.c_str();
   }

   // Records each request, but changes the default only to a format listed in dragFormats. With
   // the initial list, Sound becomes the default, while an unlisted Movie is recorded and leaves
   // Clip in place.
   void setDefaultFormat(const LightweightString<wchar_t>& format) override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      s.dragFormatsSet.push_back(format.c_str());
      for (const std::wstring& known : s.dragFormats)
         if (known == format.c_str())
            s.defaultDragFormat = known;
   }
};

// Answers update checks as the script says.
class FakeUpdateChecker : public iSoftwareUpdateChecker, public ZbResourceTypeBase
{
public:
   FakeUpdateChecker() : ZbResourceTypeBase("Fake::SoftwareUpdateChecker", 0x43555246, 999) {}

   bool isActive() const override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.updateCheckerActive;
   }

   // Can be const although it counts, because updateChecks belongs to the script and not to this
   // object. The details are filled in even when updateAvailable or updateCheckerActive is false.
   UpdateDetails checkForUpdates() const override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      ++s.updateChecks;
      UpdateDetails details;
      details.updateAvailable_ = s.updateAvailable;
      details.version_ = s.updateVersion.c_str();
      details.build_ = s.updateBuild.c_str();
      details.downloadURL_ = s.updateURL.c_str();
      return details;
   }
};

// A remote project space that describes no repository (as a server module whose repository
// has not connected yet).
class FakeBareRemoteSpace : public iRemoteProjectSpace, public ZbResourceTypeBase
{
public:
   // Has the same resource type, 26, as FakeRemoteSpace, but overrides nothing, so the interface's
   // own defaults answer for it.
   FakeBareRemoteSpace() : ZbResourceTypeBase("Fake::BareRemoteSpace", 0x42535246, 26) {}
};

class FakeRemoteSpaceDriver : public ZbDeviceDriverBase
{
public:
   void addProjectShare() { components_.push_back(new FakeProjectShare); }
   // Listed first, so that it is the remote project space found.
   void addBareRemoteSpace() { components_.insert(new FakeBareRemoteSpace, 0); }

   FakeRemoteSpaceDriver() : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Fake Remote Space") {}

   // Adds the components each loaded module offers; the project share and the bare space come only
   // through their exported functions. loaded_ is set last, when these are in the list.
   void postLoadInitialization() override
   {
      components_.push_back(new FakeRemoteSpace);
      components_.push_back(new FakeDragDropExporter);
      components_.push_back(new FakeUpdateChecker);
      components_.push_back(new FakePermissions);
      loaded_ = true;
   }

   void preUnloadDeinitialization() override { loaded_ = false; }
};

// The exported functions share this one instance, so components a test adds turn up in the driver
// that zbPluginInstance hands out.
FakeRemoteSpaceDriver& driver()
{
   static FakeRemoteSpaceDriver instance;
   return instance;
}

} // namespace

// Sets the driver whether or not it is loaded; the result tells the caller which. C linkage and
// default visibility let the symbol be looked up by its plain name.
extern "C" __attribute__((visibility("default"))) bool zbPluginInstance(ZbPluginBase** out)
{
   *out = &driver();
   return driver().isLoaded();
}

extern "C" __attribute__((visibility("default"))) void fakeAddProjectShare()
{
   driver().addProjectShare();
}

// The bare space comes first whether this is called before or after loading, since
// postLoadInitialization only appends.
extern "C" __attribute__((visibility("default"))) void fakeAddBareRemoteSpace()
{
   driver().addBareRemoteSpace();
}

// Adds no component: FakePermissions is in the list from loading on, and this only turns its
// rights over to the script. Those start as true, so a test has to clear the ones it wants
// refused.
extern "C" __attribute__((visibility("default"))) void fakeAddPermissions()
{
   FakeRemoteSpaceScript& s = script();
   std::lock_guard<std::mutex> hold(s.lock);
   s.rightsScripted = true;
}

// The caller shares this object with the components, so it should hold the script's lock for
// direct access while other threads may use it. openGate and reset take the lock themselves and
// would deadlock if called with it held.
extern "C" __attribute__((visibility("default"))) FakeRemoteSpaceScript* fakeRemoteSpaceScript()
{
   return &script();
}
