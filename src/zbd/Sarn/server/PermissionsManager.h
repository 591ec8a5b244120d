#pragma once

#include "OS/LightweightStringFwd.h"
#include "OSPrivate/iHTTPServer.h"
#include "Zb/Notifier.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/editing/Edit.h"
#include "outside/editing/iPermissionsManager.h"

namespace ZbSarn {

// The editor's permissions as the Sarn server grants them: the rights the connection hands
// over at sign-in, the server's users, and sequence ownership (recorded here, acquired and
// released on the server). Its rules apply in a remote project space (type 2).
//
// One manager exists, made by the plug-in entry. Its state is class-wide and guarded by one
// lock, so it may be called from the user-interface thread and the "Sarn Tasks" queue at
// once; listeners are told on the thread of the setter, after the lock is released.
class PermissionsManager : public ZbResourceTypeBase, public iPermissionsManager
{
public:
   PermissionsManager();
   ~PermissionsManager() override;

   // iPermissionsManager
   User getCurrentUser() override;
   std::vector<User> getUserList() override;
   void addUser(const User&) override {}
   bool isDirtiable(const Cookie&) override { return true; }
   bool isModificationAllowed(const Cookie& cookie, const EditModification& modification) override;
   bool isModificationAllowed(const Cookie& cookie, const LogAttribute& attribute,
                              const LightweightString<wchar_t>& value) override;
   void setOwner(const Cookie& cookie, const LightweightString<wchar_t>& owner, int32_t objectType, bool notify) override;
   void flushOnProjectChange() override;
   bool canManageCurrentProjectSpace() override;
   bool canTranferOwnership() override { return false; }
   bool canModifyProject(Zb::ProjectSummary summary) override;
   bool canDeleteProject(Zb::ProjectSummary summary) override;
   std::vector<LockedSequence> getLockedSequences(const Zb::ProjectSummary& summary) override;
   bool isCustomMetadataDefinitionAllowed() override { return false; }
   bool canCreateProjects() override;
   bool canCreate(const Cookie& cookie, eLogType logType) override;
   bool isAllowed(const Cue&, eLogType) override { return true; }
   uint32_t getCaps() override;
   bool canImport(int32_t purpose) override { return purpose == 1 || purpose == 3; }
   bool canExport(int32_t formatGroup) override;
   bool canExport(const LightweightString<char>& formatName) override;
   bool isFormatAllowed(uint32_t, const LightweightString<wchar_t>&, int32_t) override { return true; }
   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) override;

   bool isActive();
   static bool isMatchingFormat(uint32_t, uint32_t, const LightweightString<wchar_t>&) { return true; }

   // Rights from the signed-in user's features; a change tells the listeners (but local export).
   static void setProjectCreationAllowed(bool allowed);
   static void setMetadataWriteAccess(bool allowed);
   static void setLockedMetadataWriteAccess(bool allowed);
   static void setLocalExportAllowed(bool allowed);
   static void setEditingAllowed(bool allowed);
   static void setCurrentUser(const iHTTPServer::ConnectionRequest& request);

   static bool isProjectCreationAllowed();
   static bool hasMetadataWriteAccess();
   static bool hasLockedMetadataWriteAccess();
   static bool isLocalExportAllowed();

   // At the end of every sign-in attempt: takes over the connection's request, opens the
   // manager's own connection while connected (emptying the user cache), and sets the editing
   // bit of the caps only for the "fable" application.
   static void updateServer();
   // How often updateServer has run.
   static unsigned getServerUpdates();
   // The user name of the request taken over last.
   static LightweightString<wchar_t> getUserName();

   // Whether the attribute of the edit may be synchronised and changed.
   static bool isModifiable(const EditPtr& edit, const LogAttribute& attribute);
   // Acquires the sequence on the server for owner, or releases it for kNoOwner.
   static bool setSarnOwner(const EditPtr& edit, const LightweightString<wchar_t>& owner);
   // The server reported the sequence's new owner: recorded locally, nothing is sent.
   static void sarnSetOwner(const EditPtr& edit, const LightweightString<wchar_t>& owner);
   // Whether another user of the server holds the edit (a sequence owned or locked by them):
   // this client never writes it on the server.
   static bool isHeldByAnotherUser(const EditPtr& edit);

private:
   static void notify();

   GenericNotifier<NotifyMsg> notifier_;
};

} // namespace ZbSarn
