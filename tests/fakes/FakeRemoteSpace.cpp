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
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editing/iSoftwareUpdateChecker.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

// Lives as long as the module: a test reads it only while the module is loaded.
FakeRemoteSpaceScript& script()
{
   static FakeRemoteSpaceScript instance;
   return instance;
}

std::string narrow(const std::wstring& text)
{
   return std::string(text.begin(), text.end());
}

class FakeRemoteSpace : public iRemoteProjectSpace, public iMediaFileRepository, public ZbResourceTypeBase
{
public:
   FakeRemoteSpace() : ZbResourceTypeBase("Fake::RemoteSpace", 0x50535246, 26) {}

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

   Description canConnect(const iHTTPServer::ConnectionRequest& request) const override
   {
      FakeRemoteSpaceScript& s = script();
      Description description = getDescription();
      const std::wstring host = request.host.c_str();
      int delay = 0;
      {
         std::lock_guard<std::mutex> hold(s.lock);
         const auto slow = s.canConnectDelays.find(host);
         delay = slow == s.canConnectDelays.end() ? 0 : slow->second;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      std::lock_guard<std::mutex> hold(s.lock);
      s.calls.push_back("canConnect " + narrow(host));
      const auto found = s.serverIDs.find(host);
      if (found == s.serverIDs.end())
         return Description();
      description.serverID_ = found->second.c_str();
      description.connection_ = request;
      return description;
   }

   eLogInRC connect(const iHTTPServer::ConnectionRequest& request, const LoggerHandle&) override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      const std::wstring host = request.host.c_str();
      s.calls.push_back("connect " + narrow(host));
      const auto result = s.connectResults.find(host);
      const auto id = s.serverIDs.find(host);
      if (result != s.connectResults.end() && result->second != 0)
         return eLogInRC(result->second);
      if (id == s.serverIDs.end())
         return eLogInRC(11);
      s.connected = true;
      s.connectedHost = host;
      s.connectedID = id->second;
      s.user.clear();
      return eLogInRC(0);
   }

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
         return eLogInRC(2);
      s.user = user;
      return eLogInRC(0);
   }

   void disconnect() override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      s.calls.push_back("disconnect");
      s.connected = false;
      s.user.clear();
   }

   bool isConnected() const override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.connected;
   }

   Zb::Ptr<iHostImage> getThumbnail(const Cookie& project) override
   {
      std::pair<int, int> size;
      {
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

// Answers what the script allows; everything else as a machine without a plug-in.
class FakePermissions : public LocalPermissionsManager, public ZbResourceTypeBase
{
public:
   FakePermissions() : LocalPermissionsManager("Fake"), ZbResourceTypeBase("Fake::Permissions", 0x4d505246, 1000) {}

   bool canDeleteProject(Zb::ProjectSummary) override { return answer(&FakeRemoteSpaceScript::canDeleteProject); }
   bool canModifyProject(Zb::ProjectSummary) override { return answer(&FakeRemoteSpaceScript::canModifyProject); }
   bool canCreateProjects() override { return answer(&FakeRemoteSpaceScript::canCreateProjects); }
   bool canManageCurrentProjectSpace() override { return answer(&FakeRemoteSpaceScript::canManageSpace); }
   std::vector<LockedSequence> getLockedSequences(const Zb::ProjectSummary&) override
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      std::vector<LockedSequence> locked;
      for (const auto& [name, owner] : s.lockedSequences) {
         LockedSequence sequence;
         sequence.name_ = name.c_str();
         sequence.cookie_ = Cookie('E', locked.size() + 1);
         sequence.owner_ = owner.c_str();
         locked.push_back(sequence);
      }
      return locked;
   }

private:
   static bool answer(bool FakeRemoteSpaceScript::*field)
   {
      FakeRemoteSpaceScript& s = script();
      std::lock_guard<std::mutex> hold(s.lock);
      return s.*field;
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

class FakeRemoteSpaceDriver : public ZbDeviceDriverBase
{
public:
   void addProjectShare() { components_.push_back(new FakeProjectShare); }
   void addPermissions() { components_.push_back(new FakePermissions); }

   FakeRemoteSpaceDriver() : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Fake Remote Space") {}

   void postLoadInitialization() override
   {
      components_.push_back(new FakeRemoteSpace);
      components_.push_back(new FakeUpdateChecker);
      loaded_ = true;
   }

   void preUnloadDeinitialization() override { loaded_ = false; }
};

FakeRemoteSpaceDriver& driver()
{
   static FakeRemoteSpaceDriver instance;
   return instance;
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool zbPluginInstance(ZbPluginBase** out)
{
   *out = &driver();
   return driver().isLoaded();
}

extern "C" __attribute__((visibility("default"))) void fakeAddProjectShare()
{
   driver().addProjectShare();
}

extern "C" __attribute__((visibility("default"))) void fakeAddPermissions()
{
   driver().addPermissions();
}

extern "C" __attribute__((visibility("default"))) FakeRemoteSpaceScript* fakeRemoteSpaceScript()
{
   return &script();
}
