#pragma once

#include "OS/Credentials.h"
#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "edit/iMediaFileRepository.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

#include <vector>

class iRemoteProjectSpace;

// The base of the project browser: the project spaces it offers (local, network lobbies,
// the server spaces of repositories), the projects of the current space, signing in to a
// server space and working offline in its local copy, signing out, the remembered user of
// each server space, and making projects. User-interface thread only; the project-space
// manager's notices are re-posted to it.
class PROJECT_API ProjectChooserBase : public StandardPanel
{
public:
   // A sign-in (or the choice to work offline) and the folder it opens.
   class PROJECT_API Authentication : public iObject
   {
   public:
      Credentials credentials_;
      LightweightString<wchar_t> projectsPath_;
      bool offline_ = false;
   };

   explicit ProjectChooserBase(const InitArgs& args);
   ~ProjectChooserBase() override;

   // Project spaces -----------------------------------------------------------------------
   void getProjectSpaces();
   const std::vector<Zb::ProjectSummary>& getProjects() const { return projects_; }
   const std::vector<RepositorySyncer::Repository>& getRepositories() const { return repositories_; }
   const std::vector<LightweightString<wchar_t>>& getNetworkLobbies() const { return networkLobbies_; }
   bool isProjectSpaceAuthenticated(const LightweightString<wchar_t>& folder) const;
   bool isAuthenticationRequired() const;
   ProjectList::eSortMethod getSortMethod() const;
   void setSortMethod(ProjectList::eSortMethod method);
   Cookie getSuggestedProject() const;
   void storeSuggestedProject(const Cookie& project);
   iRemoteProjectSpace* findRemoteProjectSpaceResource(const LightweightString<wchar_t>& repositoryName) const;
   iRemoteProjectSpace* findRemoteProjectSpaceResourceFromServerID(const LightweightString<wchar_t>& serverID) const;
   void switchToSharedProjects(const LightweightString<wchar_t>& lobby);

   // Signing in ------------------------------------------------------------------------
   // True only when the sign-in succeeded and the space's folder could be brought up to date.
   bool switchToRepositoryProjects(const LightweightString<wchar_t>& serverID, const Credentials& credentials);
   bool switchToRepositoryProjects(iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID,
                                   const Credentials& credentials);
   // The host that answers for the server space: its only address, else the first whose
   // probe reports the space's server id; empty when none does.
   LightweightString<wchar_t> getPreferredServerAddress(iRemoteProjectSpace* space, const ServerSpace& serverSpace);
   void handleServerResponse(const iRemoteProjectSpace* space, int result, const LightweightString<wchar_t>& serverID,
                             const Authentication& authentication);
   void suggestWorkOffline(const LightweightString<wchar_t>& repositoryName, const LightweightString<wchar_t>& serverID,
                           const Credentials& credentials);
   int workOffline(const NotifyMsg& message);
   // The repository of a folder worked in offline signed in again (it tries its server on its
   // own): the folder's sign-in no longer works offline.
   static void serverAnswersAgain(const LightweightString<wchar_t>& folder);
   void signOut();

   // Remembered users: "User" and "Persist" in the preferences, the password ("Pswd") only
   // in the repository framework's owner-only file, and only while "Persist" is on: turning
   // it off or signing out forgets every kept password of the server space.
   void storeLastUser(const iRemoteProjectSpace* space, const Credentials& credentials);
   Credentials getLastUser(const iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID);
   bool shouldPersistPasswords(const iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID);
   void setShouldPersistPasswords(const iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID, bool persist);
   void forgetPasswords(const iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID);
   LightweightString<char> makePrefKey(const iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID,
                                       const LightweightString<char>& name) const;

   int handleProjectSpaceChange(const NotifyMsg& message);

   // Making projects -------------------------------------------------------------------
   bool createNewProject(Zb::ProjectSummary& summary);
   // The creation itself, on any thread: the project and its default mixes; a failure is
   // told to the user on the user-interface thread.
   static bool createProject(Zb::ProjectSummary& summary);
   bool createNewProject(const Cookie& project, const LightweightString<wchar_t>& name);
   bool createDirectory(const LightweightString<wchar_t>& path);
   // The name, else the name with " #2", " #3" ... that no listed project has (any case).
   LightweightString<wchar_t> makeUniqueName(const LightweightString<wchar_t>& name) const;

   // Restoring an archive folder -----------------------------------------------------------
   // The archive file browser the derived browser opened; its choice (fileBrowserSelectedMsg)
   // restores the archive.
   Glob* getArchiveBrowser() const { return archiveBrowser_.get(); }
   // The archive browser's choice, an archive folder or the archive log file in one: the
   // folder becomes the archive and is restored.
   void chooseArchive(const LightweightString<wchar_t>& archive);
   // Restores the archive of archivePath_; an invalid cookie: under the archive's own.
   void restoreFromArchive(const Cookie& requested);
   // "RestoreOverrideMsg" (the already-exists warning's first button): restores as a new
   // project; fileBrowserSelectedMsg (the archive browser): restores the chosen archive.
   // 1 when the message was handled.
   int handleMessageEvent(const LightweightString<char>& message);
   int handleLegacyProjectRestored(const NotifyMsg& message);
   Glob* getRestoreWarning() const { return restoreWarning_.get(); }
   Glob* getRestoreLog() const { return restoreLog_.get(); }

   // The process-wide sign-ins, newest last, one per folder.
   static std::vector<Zb::Ptr<Authentication>>& authenticationCache();

protected:
   virtual void handleProjectSpaceChange() = 0;
   virtual void prepareToRestoreProject(const Cookie& project) = 0;
   virtual void handleProjectRestoration(const Cookie& project) = 0;

   std::vector<Zb::ProjectSummary> projects_;
   std::vector<LightweightString<wchar_t>> networkLobbies_;
   std::vector<RepositorySyncer::Repository> repositories_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   LightweightString<wchar_t> archivePath_;
   GlobHandle<Glob> archiveBrowser_;
   GlobHandle<Glob> restoreWarning_;
   GlobHandle<Glob> restoreLog_;
   // How long getPreferredServerAddress waits before each look at a probe, in milliseconds;
   // a chooser that knows its servers answer at once may look more often.
   int probeInterval_ = 250;

private:
   // The address getPreferredServerAddress chooses, with its port.
   ServerSpace::Address preferredServerAddress(iRemoteProjectSpace* space, const ServerSpace& serverSpace);
   static void cacheAuthentication(const Zb::Ptr<Authentication>& authentication);
   // The person works offline: the folder's repository is asked to try the server space's
   // addresses again on its own and to sign in with the credentials once it answers.
   static void awaitServer(const Authentication& offline);
   static Authentication* findCached(const LightweightString<wchar_t>& folder);
   LightweightString<wchar_t> serverHost(const iMediaFileRepository::Description& description,
                                         const LightweightString<wchar_t>& serverID) const;
};
