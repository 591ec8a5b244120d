#include "project/lobby/ProjectUpgradeTask.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/utility/StringConversion.h"
#include "project/lobby/ProjectChooserBase.h"

#include <vector>

namespace {

// Copies the files of source matching pattern ("*.json"; "*" every file) into destination;
// with folders also the sub-folders, whole.
void copyDirectoryContentsTo(const LightweightString<wchar_t>& source, const LightweightString<wchar_t>& pattern,
                             const LightweightString<wchar_t>& destination, bool folders)
{
   iFileManager* files = OS()->fileMgr();
   std::vector<iFileManager::DirectoryItem> items;
   files->getDirectoryContents(source + pattern, items, true, false);
   for (const iFileManager::DirectoryItem& item : items)
      files->copyFile(source + item.name, destination + item.name, false, {});
   if (!folders)
      return;
   items.clear();
   files->getDirectoryContents(source + L"*", items, false, true);
   const wchar_t separator[2] = {files->getPathSeparator(), 0};
   for (const iFileManager::DirectoryItem& item : items) {
      const LightweightString<wchar_t> target = destination + item.name + separator;
      makeFolders(target);
      copyDirectoryContentsTo(source + item.name + separator, L"*", target, true);
   }
}

} // namespace

ProjectUpgradeTask::ProjectUpgradeTask(const Zb::Ptr<ProjectSelection>& selection,
                                       const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& completion)
   : BackgroundTaskBase(1, eUnseen), selection_(selection), completion_(completion)
{
}

int ProjectUpgradeTask::run()
{
   LoggerHandle logger(getLog());
   if (!selection_)
      return 1;
   const bool upgraded = selection_->summary_.cookie_.kind() == 'P'
                            ? createUniversalProject(logger)
                            : EditManager::rebuildProjdb(selection_->summary_.cookie_, logger);
   if (!upgraded && completion_) {
      // Nothing opens: the log shows the failure, and the lobby is told without a selection.
      completion_->execute(NotifyMsg());
   } else if (upgraded && completion_ && selection_->summary_.cookie_.kind() != 'P') {
      completion_->execute(NotifyMsg(Zb::Ptr<iObject>(selection_)));
   }
   return 1;
}

bool ProjectUpgradeTask::createUniversalProject(LoggerHandle& logger)
{
   const Cookie oldCookie = selection_->summary_.cookie_;
   const Cookie newCookie = convertCookie(oldCookie, 'U', 255);
   Zb::ProjectSummary summary = selection_->summary_;
   summary.cookie_ = newCookie;
   if (!ProjectChooserBase::createProject(summary)) {
      logger.write(L"The converted project could not be made.", 2);
      return false;
   }
   iFileManager* files = OS()->fileMgr();
   const Cookie projectEdit = convertCookie(newCookie, 'E', 255);
   const LightweightString<wchar_t> oldFolder = getProjectDirectory(oldCookie, {});
   const LightweightString<wchar_t> newFolder = getProjectDirectory(newCookie, {});
   const LightweightString<wchar_t> editFile = projectEdit.asWString() + getEditFilenameExt(false);
   files->copyFile(oldFolder + editFile, newFolder + editFile, false, {});
   copyDirectoryContentsTo(oldFolder, L"*.json", newFolder, false);
   // The summary of the new project is its own, not the old one's copy, at the current
   // database version.
   EditManager::updateProject(summary, {});
   EditManager::rebuildProjdb(newCookie, logger);
   EditManager::setCurrentProject(newCookie, 0);
   for (const LightweightString<wchar_t>& folder :
        {getRoomsDir(newCookie), getProjectDocumentsDirectory(newCookie, {}), getProjectSearchesDirectory(newCookie, {}),
         getProjectResourcesDir(newCookie)})
      files->createDirectory(folder.substr(0, folder.size() - 1));
   copyDirectoryContentsTo(oldFolder, L"*.icg", newFolder, false);
   const std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>> folders[] = {
      {getProjectDocumentsDirectory(oldCookie, {}), getProjectDocumentsDirectory(newCookie, {})},
      {getProjectResourcesDir(oldCookie), getProjectResourcesDir(newCookie)},
      {getRoomsDir(oldCookie), getRoomsDir(newCookie)},
      {getProjectSearchesDirectory(oldCookie, {}), getProjectSearchesDirectory(newCookie, {})},
      {getProjectGroupsDirectory(oldCookie, {}), getProjectGroupsDirectory(newCookie, {})}};
   for (const auto& [from, to] : folders)
      if (files->fileExists(from)) {
         makeFolders(to);
         copyDirectoryContentsTo(from, L"*", to, true);
      }
   std::vector<iFileManager::DirectoryItem> edits;
   files->getDirectoryContents(oldFolder + L"*" + getEditFilenameExt(false), edits, true, false);
   for (size_t i = 0; i < edits.size(); ++i) {
      const LightweightString<wchar_t> name = edits[i].name;
      const Cookie cookie(toUTF8(name.substr(0, name.size() - getEditFilenameExt(false).size())));
      if (cookie != projectEdit)
         EditManager::addToProject(cookie, oldFolder);
      logger.updateProgress(double(i + 1) / double(edits.size()), {});
   }
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   if (completion_)
      completion_->execute(NotifyMsg(Zb::Ptr<iObject>(new ProjectSelection(summary, {}))));
   return true;
}
