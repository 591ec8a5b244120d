// The project operations of the editing engine: projects as folders of a project space.
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/PathsLite.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingFiles.h"
#include "outside/editing/Projdb.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/editing/ProjectListener.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/ProjectSummaryFile.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FileData.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <mutex>
#include <string>

namespace {

// The process-wide record of which project is current. Its other fields are read and written with
// lock held; the mutex is not recursive, so code holding it must not call getCurrentProjectID,
// inLobby or isOpenForDeletion, which take it themselves.
struct State
{
   std::mutex lock;
   Cookie current = Cookie(LightweightString<char>("P0001000"));
   // The open behaviour that made the current project current.
   int openBehaviour = 0;
   // The current project's record (getProjectEdit); made when first asked for.
   Zb::Ptr<Edit> projectEdit;
};

State& state()
{
   static State* const instance = new State;
   return *instance;
}

bool isProjectCookie(const Cookie& cookie)
{
   return cookie.kind() == Cookie::eProject || cookie.kind() == Cookie::eOldProject;
}

Cookie resolve(const Cookie& project)
{
   return project.isNull() || project.kind() == Cookie::eInvalid ? EditManager::getCurrentProjectID() : project;
}

LightweightString<wchar_t> lastUsedFile(const LightweightString<wchar_t>& space)
{
   return EditingFiles::withSeparator(space.empty() ? getProjectsBaseDirectory() : space) + L"LastProject.txt";
}

// The engine keeps a project's custom metadata fields beside its summary, one file per list.
bool writeCustomMetadata(const Zb::ProjectSummary& summary, const LightweightString<wchar_t>& folder)
{
   return LogAttribute::save(folder + L"CustomAssetMetadata.json", summary.assetMetadata_) &&
          LogAttribute::save(folder + L"CustomMarkerMetadata.json", summary.markerMetadata_);
}

} // namespace

// The same text starts State::current; were the two to differ, inLobby would be false until the
// first switch.
Cookie EditManager::lobbyCookie()
{
   return Cookie(LightweightString<char>("P0001000"));
}

// Works on the caller's summary in place: a new cookie and the times stay in it even when a later
// step fails and false is returned.
bool EditManager::createProject(Zb::ProjectSummary& summary, const LightweightString<wchar_t>& space)
{
   if (summary.cookie_.isNull())
      summary.cookie_ = newCookie(Cookie::eProject, 0);
   if (!isProjectCookie(summary.cookie_) || summary.cookie_ == lobbyCookie())
      return false;
   const LightweightString<wchar_t> base = ProjectFolders::spaceFolder(
      space.empty() ? ProjectSpacesManager::getCurrentProjectSpace() : space, "no project made");
   if (base.empty())
      return false;
   // A new cookie has one spelling: only its own text can name the project already.
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> name = summary.cookie_.asWString();
   if (files->fileExists(base + name))
      return false;
   // Built beside its place and renamed into it whole: a project is there with all its
   // files or not at all.
   ProjectFolders::FolderLock building_lock;
   const LightweightString<wchar_t> building = ProjectFolders::makeCreationFolder(base, name, building_lock);
   if (building.empty())
      return false;
   // A project made from another's record (a server's, an older project's) keeps its birth.
   summary.lastUsed_ = ProjectSummaryFile::now();
   if (summary.created_ == 0)
      summary.created_ = summary.lastUsed_;
   const uint32_t version = summary.cookie_.kind() == Cookie::eProject ? projdb::getCurrentVersion().value() : 0;
   // The move comes last and runs only if both writes succeeded. substr drops the trailing
   // separator of the folder, so "x/" is moved as "x".
   const bool made = ProjectSummaryFile::write(building + L"Summary.json", summary, version) &&
                     writeCustomMetadata(summary, building) &&
                     files->moveFile(building.substr(0, building.size() - 1), base + name, false);
   // After a successful move nothing is left under this name; otherwise this clears the half-built
   // folder.
   ProjectFolders::removeFolder(building);
   return made;
}

bool EditManager::updateProject(const Zb::ProjectSummary& summary, const LightweightString<wchar_t>& space)
{
   const LightweightString<wchar_t> path = getProjectSummaryFile(summary.cookie_, space);
   Zb::ProjectSummary stored;
   // Carried over from the stored file into the rewrite below, so an update leaves the recorded
   // database version as it was; stored itself only proves that the project exists.
   uint32_t version = 0;
   if (!isProjectCookie(summary.cookie_) || !ProjectSummaryFile::read(path, summary.cookie_, stored, &version))
      return false;
   if (!ProjectSummaryFile::write(path, summary, version) ||
       !writeCustomMetadata(summary, getProjectDirectory(summary.cookie_, space)))
      return false;
   // The project's record changed: its listeners (a repository publishing the project) hear.
   if (summary.cookie_ == getCurrentProjectID())
      if (const EditPtr record = getProjectEdit())
         record->addModification(EditModifications{EditModification(EditModification::eLogAttributeChange, LogAttribute::eType(1))},
                                 true);
   return true;
}

EditPtr EditManager::getProjectEdit()
{
   // Held to the end so that two threads asking at once get the same record. The current cookie is
   // read directly, since getCurrentProjectID would lock again and deadlock.
   std::lock_guard<std::mutex> guard(state().lock);
   const Cookie current = state().current;
   if (current.isNull() || current == lobbyCookie())
      return EditPtr();
   // The project's number is kept and only the kind changes. A record left from a project with
   // another number fails the comparison below and is replaced, so a switch need not clear it.
   const Cookie record(Cookie::eEdit, current.number());
   if (!state().projectEdit || !(state().projectEdit->getCookie() == record))
      state().projectEdit = Zb::Ptr<Edit>(new Edit(record));
   return EditPtr(state().projectEdit);
}

Zb::ProjectSummary EditManager::getProjectSummary(const Cookie& project, const LightweightString<wchar_t>& space)
{
   const Cookie cookie = resolve(project);
   Zb::ProjectSummary summary;
   // A fresh summary is returned rather than the one passed to the read, so nothing half read
   // reaches the caller and the null cookie marks failure.
   if (!ProjectSummaryFile::read(getProjectSummaryFile(cookie, space), cookie, summary, nullptr))
      return Zb::ProjectSummary();
   // The fields too, so that a summary read, changed and stored keeps them.
   const LightweightString<wchar_t> folder = getProjectDirectory(cookie, space);
   summary.assetMetadata_ = LogAttribute::load(folder + L"CustomAssetMetadata.json");
   summary.markerMetadata_ = LogAttribute::load(folder + L"CustomMarkerMetadata.json");
   return summary;
}

LightweightString<wchar_t> EditManager::getProjectName(const Cookie& project)
{
   const Cookie cookie = resolve(project);
   Zb::ProjectSummary summary;
   ProjectSummaryFile::read(getProjectSummaryFile(cookie, {}), cookie, summary, nullptr);
   return summary.name_;
}

uint32_t EditManager::getProjectDatabaseVersion(const Cookie& project)
{
   const Cookie cookie = resolve(project);
   Zb::ProjectSummary summary;
   uint32_t version = 0;
   ProjectSummaryFile::read(getProjectSummaryFile(cookie, {}), cookie, summary, &version);
   return version;
}

// Changes only the version number in the project's summary: the summary is read and written back
// with the current one. A failed read ends before any progress is reported.
bool EditManager::rebuildProjdb(const Cookie& project, const LoggerHandle& logger)
{
   const Cookie cookie = resolve(project);
   const LightweightString<wchar_t> path = getProjectSummaryFile(cookie, {});
   Zb::ProjectSummary summary;
   uint32_t version = 0;
   if (!ProjectSummaryFile::read(path, cookie, summary, &version)) {
      logger.write(L"The project database cannot be read.", iTaskLog::eWarning);
      return false;
   }
   logger.updateProgress(0.0, {});
   const bool written = ProjectSummaryFile::write(path, summary, projdb::getCurrentVersion().value());
   logger.write(written ? L"The project database was rebuilt." : L"The project database cannot be written.", written ? 0 : 2);
   logger.updateProgress(1.0, {});
   return written;
}

int EditManager::setCurrentProject(const Cookie& project, int openBehaviour)
{
   const bool toLobby = project == lobbyCookie() || project.isNull();
   // Checked before anything is announced or saved, so a bad cookie returns 1 with the old project
   // still current.
   if (!toLobby && (!isProjectCookie(project) || getProjectSummary(project, {}).cookie_.isNull()))
      return 1;
   // Choosing the project already current sends no notices, but the switch below still runs and
   // renews its last-used time.
   const bool changes = !(getCurrentProjectID() == project);
   if (changes) {
      issueNotification(NotifyMsg(LightweightString<char>("ProjectExit")), projExitMsgType_);
      ProjectListener::notifyProjectExit();
      // Saved after the exit listeners, so an option they set is kept, and before the switch,
      // because the file's path follows the current folder.
      saveProjOpts();
   }
   const int result = switchCurrentProject(project);
   if (result == 0) {
      // Set before the entry notices so that isOpenForDeletion already answers for the new project
      // in its listeners. The lock ends with this block, since listeners may call functions that
      // take it.
      std::lock_guard<std::mutex> guard(state().lock);
      state().openBehaviour = openBehaviour;
   }
   // Needs the new folder, and comes before the change notice so that listeners find the new
   // project's options.
   loadProjOpts();
   if (changes && result == 0) {
      issueNotification(NotifyMsg(LightweightString<char>("ProjectChanged")), projChangedMsgType_);
      // No project current (the program ending): nothing was entered.
      if (!project.isNull())
         ProjectListener::notifyProjectEntry();
      // The lobby gets both calls, project entry first. After a null project neither is made, as
      // its cookie is not the lobby's.
      if (inLobby())
         ProjectListener::notifyLobbyEntry();
   }
   return result;
}

int EditManager::switchCurrentProject(const Cookie& project)
{
   if (project == lobbyCookie() || project.isNull()) {
      Zb::CurrentProject::setFolder(Zb::PathsLite::getUserDataPath() + L"Lobby");
      std::lock_guard<std::mutex> guard(state().lock);
      // A null project uses the lobby's folder too, but leaves the current cookie null, so inLobby
      // is false then.
      state().current = project.isNull() ? Cookie() : project;
      return 0;
   }
   Zb::ProjectSummary summary;
   uint32_t version = 0;
   const LightweightString<wchar_t> path = getProjectSummaryFile(project, {});
   if (!isProjectCookie(project) || !ProjectSummaryFile::read(path, project, summary, &version))
      return 1;
   summary.lastUsed_ = ProjectSummaryFile::now();
   // The version just read goes back unchanged. The result is not checked: a summary that cannot
   // be written does not stop the project from opening.
   ProjectSummaryFile::write(path, summary, version);
   Zb::CurrentProject::setFolder(getProjectDirectory(project, {}));
   std::lock_guard<std::mutex> guard(state().lock);
   state().current = project;
   return 0;
}

Cookie EditManager::getCurrentProjectID()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().current;
}

bool EditManager::isOpenForDeletion()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().openBehaviour == eOpenForDeletion;
}

bool EditManager::inLobby()
{
   return getCurrentProjectID() == lobbyCookie();
}

// The number comes from the project's summary, so a 'P' project made by createProject gives 0
// until rebuildProjdb writes the current version.
uint32_t EditManager::getProjdb()
{
   Journal::record("EditManager::getProjdb");
   return getProjectDatabaseVersion(getCurrentProjectID());
}

bool EditManager::addToProject(const Cookie& edit, const LightweightString<wchar_t>& folder)
{
   // Source and copy have the same name, the cookie's text with the edit extension; any outcome of
   // the copy other than eCopied counts as failure.
   const LightweightString<wchar_t> name = edit.asWString() + getEditFilenameExt(false);
   return OS()->fileMgr()->copyFile(EditingFiles::withSeparator(folder) + name, Zb::CurrentProject::getFolder() + name, false,
                                    {}) == iFileManager::eCopied;
}

void EditManager::addToProject(const EditModifier& edit, const LightweightString<wchar_t>& reason)
{
   Journal::record("EditManager::addToProject", {edit ? edit->getCookie().asString().c_str() : "null", toUTF8(reason).c_str()});
   if (edit)
      edit->setImported(true);
}

Cookie EditManager::getLastUsedProject(const LightweightString<wchar_t>& space)
{
   const Zb::Ptr<iMemHolder> bytes = loadStoredFile(lastUsedFile(space), StoredFile::eSetting);
   if (!bytes)
      return Cookie();
   const std::string text(static_cast<const char*>(bytes->getBuffer()), bytes->getUsed());
   // Takes the first line: "P0001000\nabc" gives P0001000. Without a newline find returns npos and
   // substr takes the whole text.
   return Cookie(LightweightString<char>(text.substr(0, text.find('\n')).c_str()));
}

void EditManager::setLastUsedProject(const LightweightString<wchar_t>& space, const Cookie& project)
{
   EditingFiles::writeText(lastUsedFile(space), project.asString());
}
