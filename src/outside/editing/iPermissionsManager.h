#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/Notifier.h"
#include "outside/editing/Cue.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/LogType.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

// The editor's one authority on who the user is and what the user may do: create, change
// or delete projects, change edits and their log attributes, import and export. A plug-in
// may provide it as a component (resource type 1000); without one a local manager allows
// everything. Called on the user-interface thread and by background tasks.
class EDITING_API iPermissionsManager
{
public:
   class User
   {
   public:
      LightweightString<wchar_t> userName_;
      LightweightString<wchar_t> fullName_;
      // 1 an administrator, 0 anyone else.
      int32_t role_ = 0;
      LightweightString<wchar_t> picture_;
   };

   class LockedSequence
   {
   public:
      LightweightString<wchar_t> name_;
      Cookie cookie_;
      LightweightString<char> owner_;
   };

   // The owner text that means nobody.
   static const LightweightString<wchar_t> kNoOwner;

   explicit iPermissionsManager(const LightweightString<char>& managerName) : managerName_(managerName) {}
   virtual ~iPermissionsManager();

   // The plug-in's manager when one is loaded, else the built-in local one.
   static iPermissionsManager* instance();

   const LightweightString<char>& getManagerName() const { return managerName_; }
   // The user of that name in getUserList(), else a user with only that name.
   User findUser(const LightweightString<wchar_t>& userName);

   virtual User getCurrentUser() = 0;
   virtual std::vector<User> getUserList() = 0;
   virtual void addUser(const User& user) = 0;
   virtual bool isDirtiable(const Cookie& cookie) = 0;
   virtual bool isModificationAllowed(const Cookie& cookie, const EditModification& modification) = 0;
   virtual bool isModificationAllowed(const Cookie& cookie, const LogAttribute& attribute,
                                      const LightweightString<wchar_t>& value) = 0;
   virtual void setOwner(const Cookie& cookie, const LightweightString<wchar_t>& owner, int32_t objectType, bool notify) = 0;
   virtual void flushOnProjectChange() = 0;
   virtual bool canManageCurrentProjectSpace() = 0;
   virtual bool canTranferOwnership() = 0;
   // An invalid summary stands for the current project.
   virtual bool canModifyProject(Zb::ProjectSummary summary) = 0;
   virtual bool canDeleteProject(Zb::ProjectSummary summary) = 0;
   virtual std::vector<LockedSequence> getLockedSequences(const Zb::ProjectSummary& summary) = 0;
   virtual bool isCustomMetadataDefinitionAllowed() = 0;
   virtual bool canCreateProjects() = 0;
   virtual bool canCreate(const Cookie& cookie, eLogType logType) = 0;
   // True when the cue came from none of the sources whose markers are kept elsewhere.
   virtual bool isAllowed(const Cue& cue, eLogType logType);
   // Bits of what the user may do (eCaps); the bit of value 1 belongs to the outside
   // framework.
   enum eCaps : uint32_t
   {
      eCapsProjectUsers = 2, // projects have an owner and users to show
      eCapsEditing = 8
   };
   virtual uint32_t getCaps();
   // Whether the user may edit (the caps hold eCapsEditing).
   bool isEditingAllowed() { return (getCaps() & eCapsEditing) != 0; }
   virtual bool canImport(int32_t purpose) = 0;
   virtual bool canExport(int32_t formatGroup) = 0;
   virtual bool canExport(const LightweightString<char>& formatName) = 0;
   virtual bool isFormatAllowed(uint32_t format, const LightweightString<wchar_t>& text, int32_t usage) = 0;
   // Tells callback of every change of rights; the registration lasts as long as the guard.
   virtual Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) = 0;

private:
   LightweightString<char> managerName_;
};

// The manager of a machine without a permissions plug-in: its one user, an administrator
// with no name, may do everything.
class EDITING_API LocalPermissionsManager : public iPermissionsManager
{
public:
   explicit LocalPermissionsManager(const LightweightString<char>& managerName = "Local");

   User getCurrentUser() override;
   std::vector<User> getUserList() override;
   void addUser(const User& user) override;
   bool isDirtiable(const Cookie&) override { return true; }
   bool isModificationAllowed(const Cookie&, const EditModification&) override { return true; }
   bool isModificationAllowed(const Cookie&, const LogAttribute&, const LightweightString<wchar_t>&) override { return true; }
   void setOwner(const Cookie&, const LightweightString<wchar_t>&, int32_t, bool) override {}
   void flushOnProjectChange() override {}
   bool canManageCurrentProjectSpace() override { return true; }
   bool canTranferOwnership() override { return true; }
   bool canModifyProject(Zb::ProjectSummary) override { return true; }
   bool canDeleteProject(Zb::ProjectSummary) override { return true; }
   std::vector<LockedSequence> getLockedSequences(const Zb::ProjectSummary&) override { return {}; }
   bool isCustomMetadataDefinitionAllowed() override { return true; }
   bool canCreateProjects() override { return true; }
   bool canCreate(const Cookie&, eLogType) override { return true; }
   bool isAllowed(const Cue&, eLogType) override { return true; }
   bool canImport(int32_t) override { return true; }
   bool canExport(int32_t) override { return true; }
   bool canExport(const LightweightString<char>&) override { return true; }
   bool isFormatAllowed(uint32_t, const LightweightString<wchar_t>&, int32_t) override { return true; }
   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) override;

private:
   GenericNotifier<NotifyMsg> notifier_;
};
