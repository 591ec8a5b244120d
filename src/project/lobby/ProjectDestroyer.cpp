/*
 * Deletes a project together with the material that no other project uses. A request first passes
 * the locked-sequence check and a warning; the Delete button then carries the cookie and name back
 * as a message, which starts the deletion. The deletion makes the project current, lists its
 * material, scans the other projects for cookies still in use, deletes files and shots, returns to
 * the lobby and removes the folder. That order matters, because both the material search and the
 * scan depend on which project is current.
 */
#include "project/lobby/ProjectDestroyer.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/PlayUtil.h"
#include "outside/editing/Projdb.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "edit/iMediaFileRepository.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/Log.h"
#include "outside/utility/MultiPartMessage.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemWatchdog.h"
#include "project/texts/LobbyTileTexts.h"

#include <string>

namespace {

WString withName(ResId id, const wchar_t* field, const WString& name)
{
   return resourceStrW(id).substitute(field, name);
}

// A callback to a plain function.
class StaticCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   // The callback holds only a function pointer, so it stays usable after the code that opened the
   // warning has returned.
   explicit StaticCallback(int (*function)(const NotifyMsg&)) : function_(function) {}
   int execute(const NotifyMsg& message) override { return function_(message); }

private:
   int (*function_)(const NotifyMsg&);
};

// Ends the watchdog's life support on every way out.
class LifeSupport
{
public:
   LifeSupport() { SystemWatchdog::beginLifeSupport(); }
   ~LifeSupport() { SystemWatchdog::endLifeSupport(); }
   // A copy would call endLifeSupport a second time for a single begin.
   LifeSupport(const LifeSupport&) = delete;
   LifeSupport& operator=(const LifeSupport&) = delete;
};

} // namespace

// Only asks: nothing is deleted here. An invalid summary is ignored without a message, and locked
// sequences end the request with a notice that has no Delete button.
void ProjectDestroyer::queryProjectDeletion(const Zb::ProjectSummary& summary)
{
   if (!summary.isValid())
      return;
   const std::vector<iPermissionsManager::LockedSequence> locked = iPermissionsManager::instance()->getLockedSequences(summary);
   if (!locked.empty()) {
      // The set names each owner once and in sorted order: locks held by "zoe", "adam" and "zoe"
      // read as "adam, zoe".
      std::set<std::string> owners;
      for (const iPermissionsManager::LockedSequence& sequence : locked)
         owners.insert(sequence.owner_.c_str());
      std::string joined;
      for (const std::string& owner : owners)
         joined += (joined.empty() ? "" : ", ") + owner;
      // Names come from the server or the user: escaped before they become HTML.
      WString text = resourceStrW(LobbyTileTexts::kSequencesLockedNoDelete);
      text = text.substitute(L"$PROJNAME$", HTMLUtils::addColourTags(HTMLUtils::escape(summary.name_), "subheading", -1, -1));
      text = text.substitute(L"$USERNAMES$",
                             HTMLUtils::addColourTags(HTMLUtils::escape(fromUTF8(joined.c_str())), "subheading", -1, -1));
      makeMessage(UIString(resourceStrW(LobbyTileTexts::kProjectDeletion)), UIString(HTMLUtils::addParagraphTags(text, -1, -1)));
      return;
   }
   WString text = withName(LobbyTileTexts::kDeleteProjectQuestion, L"$NAME$", summary.name_) + L"\n\n";
   // The note about project groups is added only for cookies of kind eProject, and only when their
   // groups directory exists on disk.
   if (summary.cookie_.kind() == Cookie::eProject) {
      const WString groups = getProjectGroupsDirectory(convertCookie(summary.cookie_, Cookie::eOldProject, 255), WString());
      if (OS()->fileMgr()->fileExists(groups))
         text += (resourceStrW(LobbyTileTexts::kGroupsDeletedToo) + L"\n\n").c_str();
   }
   text += resourceStrW(LobbyTileTexts::kUnsharedMaterialDeleted).c_str();
   if (isLocalCopyOnly(summary))
      text += (WString(L"\n\n") + resourceStrW(LobbyTileTexts::kLocalCopyOnlyDeleted)).c_str();

   // The order of the parts is a contract with handleWarningResponse, which reads part 0 as the
   // cookie and part 1 as the UTF-8 name.
   MultiPartMessage message;
   message.addPart(summary.cookie_.asString());
   message.addPart(toUTF8(summary.name_));
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> handler(
      new UIThreadCallback<NotifyMsg>(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new StaticCallback(&handleWarningResponse)), true));
   // Delete sends the packed message to the handler; Cancel has an empty callback, so choosing it
   // leaves the project as it is.
   make_warn(UIString(), UIString(text),
             {{UIString(resourceStrW(LobbyTileTexts::kDelete)), WidgetCallback(handler, message.toString())},
              {UIString(resourceStrW(LobbyTileTexts::kCancel)), WidgetCallback()}});
}

// True only while the repository is connected and does not count the project as synced; offline
// the answer is false. The null test on the repository also covers a null space, since
// dynamic_cast of null gives null, so the last call is reached only with a real space.
bool ProjectDestroyer::isLocalCopyOnly(const Zb::ProjectSummary& summary)
{
   iRemoteProjectSpace* space = ProjectSpacesManager::getResourceForRemoteProjectSpace(WString());
   const auto* repository = dynamic_cast<const iMediaFileRepository*>(space);
   return summary.isValid() && repository && repository->isConnected() && !space->isSyncedProject(summary.cookie_);
}

// Either ground is enough: a project the permissions refuse may still be deleted when it exists
// only as a local copy.
bool ProjectDestroyer::mayDelete(const Zb::ProjectSummary& summary)
{
   return iPermissionsManager::instance()->canDeleteProject(summary) || isLocalCopyOnly(summary);
}

// A message that can't be parsed or has fewer than two parts is dropped without deleting anything.
int ProjectDestroyer::handleWarningResponse(const NotifyMsg& notice)
{
   MultiPartMessage message;
   if (!message.fromString(notice.getMessageName()) || message.getNumParts() < 2)
      return 0;
   deleteProject(Cookie(message.getPart(0)), fromUTF8(message.getPart(1)));
   return 0;
}

void ProjectDestroyer::deleteProject(const Cookie& project, const LightweightString<wchar_t>& name)
{
   if (project.isNull() || project.kind() == Cookie::eInvalid)
      return;
   const WString user = iProjectShare::instance()->getUserOfProject(project);
   // A project in use is refused before anything is touched, and the message names its user.
   if (!user.empty()) {
      makeMessage(UIString(withName(LobbyTileTexts::kProjectInUseBy, L"$NAME$", user)));
      return;
   }
   // Declared after the early refusals, so it covers the deletion and each return below.
   LifeSupport support;
   const WString space = ProjectSpacesManager::getCurrentProjectSpace();
   // The path is taken before the deletion, because afterwards the same cookie may resolve to a
   // different folder.
   const WString folder = getProjectDirectory(project, space);
   // Success needs both a completed kill and a folder that is really gone; a folder left on disk
   // counts as an incomplete deletion.
   if (!kill(project) || OS()->fileMgr()->fileExists(folder)) {
      makeMessage(UIString(withName(LobbyTileTexts::kProjectNotDeletedCompletely, L"$NAME$", name)));
      return;
   }
   // Another folder whose name reads as the same cookie is now the project of that cookie:
   // the person learns that its tile is not the one deleted.
   const WString twin = getProjectDirectory(project, space);
   if (twin != folder && OS()->fileMgr()->fileExists(twin))
      makeMessage(UIString(withName(LobbyTileTexts::kTwinListedInstead, L"$NAME$", name).substitute(L"$FOLDER$", twin)));
   else
      makeMessage(UIString(withName(LobbyTileTexts::kProjectDeleted, L"$NAME$", name)));
}

// False means that it stopped before any material was deleted. True does not prove that the folder
// is gone, which is why deleteProject looks on disk itself.
bool ProjectDestroyer::kill(const Cookie& project)
{
   // Without a current space the folder would stay: its material stays with it.
   if (ProjectSpacesManager::getCurrentProjectSpace().empty()) {
      Log("Projects: no current project space; project %s not deleted\n", project.asString().c_str());
      return false;
   }
   // Deleting the material of whatever project happens to be current would lose data. Made
   // current only to be deleted: no listener takes it for an opening (a server space would
   // synchronise it).
   if (EditManager::setCurrentProject(project, EditManager::eOpenForDeletion) != 0)
      return false;
   // Runs after the project has become current and before its shots are deleted.
   const std::vector<Cookie> material = projdb::search(1, 108);
   // Must be built while the project is still current: the constructor skips the current project,
   // not the one passed to it. Built after the switch to the lobby, it would count the project's
   // own edits as other uses and keep their material.
   const GlobalLogList list(project, LoggerHandle());
   kill_material(material, list);
   iProjectShare::instance()->leaveProject(project);
   // The lobby becomes current before the folder is removed, so the current project is never one
   // whose folder is being deleted.
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   removeProjectFolders(project);
   return true;
}

void ProjectDestroyer::removeProjectFolders(const Cookie& project)
{
   // The lobby's own cookie is never removed as a project.
   if (project == EditManager::lobbyCookie())
      return;
   ProjectSpacesManager::removeProjectFromLobby(ProjectSpacesManager::getCurrentProjectSpace(), project);
}

GlobalLogList::GlobalLogList(const Cookie&, const LoggerHandle& logger)
{
   // The project being deleted is current while the list is made; its own edits are not
   // used elsewhere, so its folder is left out of the scan.
   const Cookie current = EditManager::getCurrentProjectID();
   const ProjectList projects(getProjectsBaseDirectory(), ProjectList::eLastUsed, 17);
   const size_t count = projects.size();
   for (size_t k = 0; k < count; ++k) {
      const Zb::ProjectSummary& summary = projects[k];
      if (summary.cookie_ == current)
         continue;
      // The count includes the skipped project: with three projects and the second being deleted,
      // the log shows 1/3 and then 3/3.
      logger.write(resourceStrW(LobbyTileTexts::kScanning) + L" " + fromUTF8(std::to_string(k + 1).c_str()) + L"/" +
                      fromUTF8(std::to_string(count).c_str()) + L" '" + summary.name_ + L"'",
                   iTaskLog::eHarmlessOutcome);
      std::vector<iFileManager::DirectoryItem> items;
      OS()->fileMgr()->getDirectoryContents(getProjectDirectory(summary.cookie_, WString()) + L"*." + getEditFilenameExt(true),
                                            items, true, false);
      for (const iFileManager::DirectoryItem& item : items) {
         const std::string name = toUTF8(item.name).c_str();
         // The cookie is the file name up to its last dot, or the whole name if it has none. Names
         // that give no usable cookie are left out.
         const Cookie cookie(LightweightString<char>(name.substr(0, name.rfind('.')).c_str()));
         if (!cookie.isNull() && cookie.kind() != Cookie::eInvalid)
            cookies_.insert(cookie);
      }
   }
}

// Returns how many cookies kept their files because another project's edits include them. With
// five cookies and two of them listed, three have their files deleted and the result is 2.
int kill_material(const std::vector<Cookie>& material, const GlobalLogList& list)
{
   int kept = 0;
   for (const Cookie& cookie : material) {
      if (list.contains(cookie))
         ++kept;
      else
         PlayUtil::delete_material_files(cookie, 3);
   }
   // Receives the complete list, kept cookies included; the scan holds back only the deletion of
   // files.
   EditManager::deleteShots(material);
   return kept;
}
