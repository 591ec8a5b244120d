#pragma once

#include <map>
#include <mutex>
#include <string>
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
   // How long canConnect takes to answer for a host, in milliseconds (0 when not listed):
   // a slow server whose probe is still running when the poller first looks.
   std::map<std::wstring, int> canConnectDelays;
   // connect's result per host (0 when not listed); 11 also for a host without an id.
   std::map<std::wstring, int> connectResults;
   // signIn's result, and the password each user must give (any password when not listed).
   int signInResult = 0;
   std::map<std::wstring, std::wstring> passwords;
   // The calls made, in order: "canConnect host", "connect host", "signIn user", "disconnect".
   std::vector<std::string> calls;
   // State.
   bool connected = false;
   std::wstring connectedHost;
   std::wstring connectedID;
   std::wstring user;
   // The module's drag-and-drop exporter (resource type 23): its formats and the default
   // one, and the formats it was given (setDefaultFormat), in order.
   std::vector<std::wstring> dragFormats{L"Clip", L"Sequence", L"Still", L"Sound", L"Folder"};
   std::wstring defaultDragFormat = L"Clip";
   std::vector<std::wstring> dragFormatsSet;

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
   bool canModifyProject = true;
   // Custom metadata templates by name, the open project's one, and the choices made.
   std::vector<std::wstring> templates;
   std::wstring currentTemplate;
   std::vector<std::wstring> templatesSet;

   void reset()
   {
      std::lock_guard<std::mutex> hold(lock);
      name = L"Fake";
      serverIDs.clear();
      canConnectDelays.clear();
      connectResults.clear();
      signInResult = 0;
      passwords.clear();
      calls.clear();
      connected = false;
      connectedHost.clear();
      connectedID.clear();
      user.clear();
      dragFormats = {L"Clip", L"Sequence", L"Still", L"Sound", L"Folder"};
      defaultDragFormat = L"Clip";
      dragFormatsSet.clear();
      permissions = false;
      caps = 11;
      users.clear();
      currentUser.clear();
      canModifyProject = true;
      templates.clear();
      currentTemplate.clear();
      templatesSet.clear();
   }
};

using FakeRemoteSpaceScriptFunction = FakeRemoteSpaceScript* (*)();
