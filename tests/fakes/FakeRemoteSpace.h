#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What the fake remote project space module answers, set by a test. The module exports
// "fakeRemoteSpaceScript", which gives the one script of the loaded module.
struct FakeRemoteSpaceScript
{
   std::mutex lock;
   // The repository name (string 0 of the description).
   std::wstring name = L"Fake";
   // The server id each host answers with; a host not listed does not answer.
   std::map<std::wstring, std::wstring> serverIDs;
   // Hosts whose canConnect waits at a gate until the test opens it (openGate): a slow
   // server whose probe is still running when the poller looks. Those waiting now are in
   // waitingAtGate.
   std::set<std::wstring> gatedHosts;
   std::set<std::wstring> waitingAtGate;
   std::condition_variable gateOpened;
   // connect's result per host (0 when not listed); 11 also for a host without an id. A
   // host without an id whose result is listed gives it as canConnect's refusal too.
   std::map<std::wstring, int> connectResults;
   // signIn's result, and the password each user must give (any password when not listed).
   int signInResult = 0;
   std::map<std::wstring, std::wstring> passwords;
   // The calls made, in order: "canConnect host", "connect host", "signIn user", "disconnect",
   // "workOffline serverID host[:port]... user".
   std::vector<std::string> calls;
   // State.
   bool connected = false;
   std::wstring connectedHost;
   std::wstring connectedID;
   std::wstring user;
   // The user name of the project-share component (see fakeAddProjectShare).
   std::wstring shareUser = L"me";
   // The module's drag-and-drop exporter (resource type 23): its formats and the default
   // one, and the formats it was given (setDefaultFormat), in order.
   std::vector<std::wstring> dragFormats{L"Clip", L"Sequence", L"Still", L"Sound", L"Folder"};
   std::wstring defaultDragFormat = L"Clip";
   std::vector<std::wstring> dragFormatsSet;
   // The logs (cookie texts) the exporter calls draggable, and the files it makes for a drag
   // of logs (none: nothing can be made). By default nothing is dragged out.
   std::set<std::string> draggableLogs;
   std::vector<std::wstring> dragFiles;
   // The logs getFilesForLogs was asked for, in order.
   std::vector<std::string> logsDragged;
   // The update checker (resource type 999): whether it is active, and what it answers.
   bool updateCheckerActive = false;
   bool updateAvailable = false;
   std::wstring updateVersion;
   std::wstring updateBuild;
   std::wstring updateURL;
   int updateChecks = 0;
   // Pictures per project (its cookie's text): a host image of that width and height, of
   // one colour; a project not listed has none.
   std::map<std::string, std::pair<int, int>> thumbnails;
   // The permissions manager's rights, answered once fakeAddPermissions was called (and
   // canModifyProject also while `permissions` is set).
   bool rightsScripted = false;
   bool canDeleteProject = true;
   bool canModifyProject = true;
   bool canCreateProjects = true;
   bool canManageSpace = true;
   // canCreate(cookie, logType) for every item and log type.
   bool canCreateLogs = true;
   // As the server module's manager, which answers false.
   bool customMetadataAllowed = true;
   // Locked sequences: names and owners (cookies E1, E2 ...).
   std::vector<std::pair<std::wstring, std::string>> lockedSequences;

   // The user list: while `permissions` is set the module is the permissions manager of the
   // process, with these capability bits, users (name, role: 1 an administrator), current
   // user and answer to canModifyProject; otherwise it answers as the local manager.
   struct User
   {
      std::wstring name;
      int role = 0;
   };
   bool permissions = false;
   unsigned caps = 11;
   std::vector<User> users;
   std::wstring currentUser;
   // Custom metadata templates by name, the open project's one, and the choices made.
   std::vector<std::wstring> templates;
   std::wstring currentTemplate;
   std::vector<std::wstring> templatesSet;
   // The names of the space's custom asset fields (getCustomLogAttributes).
   std::vector<std::wstring> customFields;

   // Lets canConnect for the host answer.
   void openGate(const std::wstring& host)
   {
      std::lock_guard<std::mutex> hold(lock);
      gatedHosts.erase(host);
      gateOpened.notify_all();
   }

   void reset()
   {
      std::lock_guard<std::mutex> hold(lock);
      name = L"Fake";
      serverIDs.clear();
      gatedHosts.clear();
      gateOpened.notify_all();
      connectResults.clear();
      signInResult = 0;
      passwords.clear();
      calls.clear();
      connected = false;
      connectedHost.clear();
      connectedID.clear();
      user.clear();
      shareUser = L"me";
      dragFormats = {L"Clip", L"Sequence", L"Still", L"Sound", L"Folder"};
      defaultDragFormat = L"Clip";
      dragFormatsSet.clear();
      draggableLogs.clear();
      dragFiles.clear();
      logsDragged.clear();
      updateCheckerActive = false;
      updateAvailable = false;
      updateVersion.clear();
      updateBuild.clear();
      updateURL.clear();
      updateChecks = 0;
      permissions = false;
      caps = 11;
      users.clear();
      currentUser.clear();
      canModifyProject = true;
      templates.clear();
      currentTemplate.clear();
      templatesSet.clear();
      customFields.clear();
      thumbnails.clear();
      rightsScripted = false;
      canDeleteProject = canModifyProject = canCreateProjects = canManageSpace = canCreateLogs = true;
      lockedSequences.clear();
   }
};

using FakeRemoteSpaceScriptFunction = FakeRemoteSpaceScript* (*)();
// "fakeAddProjectShare": the module also offers a project-share component from now on.
using FakeAddProjectShareFunction = void (*)();
// "fakeAddPermissions": from now on the module's permissions manager (resource type 1000)
// answers the rights as the script says.
using FakeAddPermissionsFunction = void (*)();
