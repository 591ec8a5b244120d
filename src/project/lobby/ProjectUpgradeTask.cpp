/*
 * Brings a project up to date in the background, taking one of two routes by the kind of its
 * cookie. The plain route rebuilds the database in place. The other makes a new project, copies
 * the old one's files across, makes the new project current, adds the edits and then runs three
 * repair passes over them. The passes share one walk, which lists edits by the old folder but
 * opens them from whichever project is current, so they must run between the two setCurrentProject
 * calls of the conversion. Failures are reported through the log, as run() returns 1 either way.
 */
#include "project/lobby/ProjectUpgradeTask.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/Cel.h"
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
   // Names are appended straight onto source and destination, so both must end with a path
   // separator. The pattern filters the files of the top folder only; sub-folders are copied with
   // "*", whatever the caller asked for.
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
      // The target folder is made before the recursion, so an empty sub-folder is still carried
      // over.
      makeFolders(target);
      copyDirectoryContentsTo(source + item.name + separator, L"*", target, true);
   }
}

// The edit files of a project folder, in the order the file manager lists them.
std::vector<Cookie> listEdits(const LightweightString<wchar_t>& folder)
{
   // The cookie of an edit is its file name without the extension, so exactly extension.size()
   // characters are cut from the end of each name found.
   const LightweightString<wchar_t> extension = getEditFilenameExt(false);
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(folder + L"*" + extension, items, true, false);
   std::vector<Cookie> cookies;
   for (const iFileManager::DirectoryItem& item : items)
      cookies.emplace_back(toUTF8(item.name.substr(0, item.name.size() - extension.size())));
   return cookies;
}

// The converted project's own edit; empty when it does not open.
EditPtr openProjectEdit(const Cookie& oldProject)
{
   EditPtr project;
   // Goes from the old project's cookie to the new kind and from there to the edit kind. A failed
   // open leaves the pointer null, which callers test before use.
   project.i_open(convertCookie(convertCookie(oldProject, Cookie::eProject, 255), Cookie::eEdit, 255), eOpenNormal);
   return project;
}

// The walk the repairs share: every edit of the old folder, other than the project's own,
// that opens (from the current project, the converted one).
template <class Visit>
void visitConvertedEdits(const Cookie& oldProject, Visit visit)
{
   // The project's own edit is the reference the repairs read their rate and metadata from, so the
   // walk leaves it out.
   const Cookie projectEdit = convertCookie(convertCookie(oldProject, Cookie::eProject, 255), Cookie::eEdit, 255);
   for (const Cookie& cookie : listEdits(getProjectDirectory(oldProject, {}))) {
      if (cookie == projectEdit)
         continue;
      EditPtr edit;
      edit.i_open(cookie, eOpenNormal);
      if (edit)
         visit(edit);
   }
}

// The engine's values: frame rates 1 (24) and 3 (25), timecode kind 5 (25 frames).
constexpr Zb::FrameRate kRate24 = Zb::eFrameRate24;
constexpr Zb::FrameRate kRate25 = Zb::eFrameRate25;
constexpr int32_t kTimecode25 = 5;
constexpr int32_t kLabelType = 3;
constexpr MediumRollIdent kIdent{1, 2};
constexpr double kUnsetTime = 2e81;

// Covers the sequence types and the subclips (16), since both carry video metadata.
bool isVideoLog(eLogType type)
{
   return type == 2 || type == 4 || type == 8 || type == 16;
}

// The same set without 16: subclips have their own pass, and scaling them here too would shrink
// their offsets twice.
bool isSequenceLog(eLogType type)
{
   return type == 2 || type == 4 || type == 8;
}

} // namespace

void ProjectUpgradeTask::dealWithVideoMetadataIssues(const Cookie& oldProject)
{
   const EditPtr project = openProjectEdit(oldProject);
   const VideoMetadata metadata = project ? project->getVideoMetadata() : VideoMetadata();
   visitConvertedEdits(oldProject, [&](const EditPtr& edit) {
      if (isVideoLog(edit->getLogType()))
         edit->setVideoMetadata(metadata, false);
   });
}

void ProjectUpgradeTask::dealWithSubclipFrameratesAndOffsets(const Cookie& oldProject)
{
   const EditPtr project = openProjectEdit(oldProject);
   const Zb::FrameRate projectRate = project ? project->getFrameRate() : Zb::eFrameRateNone;
   visitConvertedEdits(oldProject, [&](const EditPtr& edit) {
      if (edit->getLogType() != eLogSubclip)
         return;
      // Taken over any kind of channel, while the loop visits video and audio only. The edit-wide
      // changes below therefore happen at most once, when the loop reaches this very channel.
      // 0x8000 marks the end of the channels.
      const int32_t first = edit->getFirstChan(eChanAny, 15);
      for (int32_t channel = edit->getFirstChan(eChanVideoAndAudio, 15); channel != 0x8000;
           channel = edit->getNextChan(channel, eChanVideoAndAudio, 15)) {
         // Only the start event of a channel is examined. Its time is read before rates and labels
         // change, so the scaling further down works from the original value.
         ce_handle event = edit->get_edit_cel_p(channel).get_start_ceh();
         const double stripTime = event.get_strip_time(kUnsetTime);
         EditPtr source;
         source.i_open(convertCookie(event.get_strip_cookie(), Cookie::eEdit, 255), eOpenNormal);
         // The source is opened only to learn whether it exists; a channel whose source does not
         // open keeps its time.
         if (!source)
            continue;
         const EditLabel label = edit->gropeLabel(channel, 0.0, kLabelType, kIdent);
         if (channel == first) {
            const EditLabel kept = label;
            const Zb::FrameRate mediumRate = getFrameRatefromMedium(label.get_MediumRoll());
            // A zero medium roll, or a medium without a known rate, leaves the edit's rate,
            // metadata and labels as they were. Otherwise all labels are dropped and only the copy
            // taken beforehand is put back.
            if (label.get_MediumRoll() != 0 && mediumRate != Zb::eFrameRateNone) {
               VideoMetadata metadata = edit->getVideoMetadata();
               metadata.frameRate = mediumRate;
               edit->setVideoMetadata(metadata, false);
               edit->setSourceMedium(label.get_MediumRoll());
               edit->setFrameRate(mediumRate);
               edit->remove_all_labels();
               edit->addLabel(kept, true);
            }
            if (projectRate == kRate24 && label.tcKind_ == kTimecode25) {
               // Evaluated left to right in double, so 24 / 25 is never an integer division: a
               // time of 50 becomes 50 * 24 / 25 = 48.
               event.set_strip_time(stripTime * 24 / 25);
               // The label at the start must be fetched before the removal, as it is the single
               // one put back.
               const EditLabel atStart = edit->gropeLabel(0, 0.0, kLabelType, kIdent);
               edit->remove_all_labels();
               edit->addLabel(atStart, true);
            }
         } else if (projectRate == kRate24 && label.tcKind_ == kTimecode25) {
            // Later channels only have their time scaled; labels and rate belong to the whole edit
            // and were dealt with at the first channel.
            event.set_strip_time(stripTime * 24 / 25);
         }
      }
   });
}

void ProjectUpgradeTask::patchUpSequenceEventsStartOffsetOnly(const Cookie& oldProject)
{
   const EditPtr project = openProjectEdit(oldProject);
   if (!project || project->getFrameRate() != kRate24)
      return;
   visitConvertedEdits(oldProject, [&](const EditPtr& edit) {
      if (!isSequenceLog(edit->getLogType()))
         return;
      // The rate is set on every sequence, even one in which no event needs scaling.
      edit->setFrameRate(kRate24);
      for (int32_t channel = edit->getFirstChan(eChanVideoAndAudio, 15); channel != 0x8000;
           channel = edit->getNextChan(channel, eChanVideoAndAudio, 15)) {
         // Unlike the subclip pass, this follows the chain of events to its end. Each event is
         // judged by its own source, so one channel may mix scaled and untouched events: from a
         // 25-frame source 250 becomes 240, from a 24-frame one it stays 250.
         for (ce_handle event = edit->get_edit_cel_p(channel).get_start_ceh(); event.valid(); event = event.get_next_ceh(1)) {
            EditPtr source;
            source.i_open(convertCookie(event.get_strip_cookie(), Cookie::eEdit, 255), eOpenNormal);
            if (source && source->getFrameRate() == kRate25)
               event.set_strip_time(event.get_strip_time(kUnsetTime) * 24 / 25);
         }
      }
   });
}

ProjectUpgradeTask::ProjectUpgradeTask(const Zb::Ptr<ProjectSelection>& selection,
                                       const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& completion)
   : BackgroundTaskBase(1, eUnseen), selection_(selection), completion_(completion)
{
}

// Without a selection the task ends at once and the callback is not called.
int ProjectUpgradeTask::run()
{
   LoggerHandle logger(getLog());
   if (!selection_)
      return 1;
   // A conversion notifies by itself, and not at all when its project cannot be made.
   if (selection_->summary_.cookie_.kind() == Cookie::eOldProject) {
      createUniversalProject(logger);
      return 1;
   }
   const bool rebuilt = EditManager::rebuildProjdb(selection_->summary_.cookie_, logger);
   // After a failed rebuild nothing opens: the log shows why, and the lobby is told without a
   // selection.
   if (completion_)
      completion_->execute(rebuilt ? NotifyMsg(Zb::Ptr<iObject>(selection_)) : NotifyMsg());
   return 1;
}

bool ProjectUpgradeTask::createUniversalProject(LoggerHandle& logger)
{
   const Cookie oldCookie = selection_->summary_.cookie_;
   const Cookie newCookie = convertCookie(oldCookie, Cookie::eProject, 255);
   // The old project's own summary, read whole: the list's copy lacks its custom fields.
   Zb::ProjectSummary summary = EditManager::getProjectSummary(oldCookie, {});
   // When the stored summary cannot be read, the list's copy serves, though without custom fields.
   if (!summary.isValid())
      summary = selection_->summary_;
   // From here on the summary names the new project; the same object is used to create it, to
   // update it and to announce it.
   summary.cookie_ = newCookie;
   if (!ProjectChooserBase::createProject(summary)) {
      // Nothing is copied and nobody is notified; the error line is what the launcher hears.
      logger.write(L"The converted project could not be made.", iTaskLog::eError);
      return false;
   }
   iFileManager* files = OS()->fileMgr();
   const Cookie projectEdit = convertCookie(newCookie, Cookie::eEdit, 255);
   const LightweightString<wchar_t> oldFolder = getProjectDirectory(oldCookie, {});
   const LightweightString<wchar_t> newFolder = getProjectDirectory(newCookie, {});
   // The project's edit has the same file name in both folders, so one name serves as source and
   // target.
   const LightweightString<wchar_t> editFile = projectEdit.asWString() + getEditFilenameExt(false);
   files->copyFile(oldFolder + editFile, newFolder + editFile, false, {});
   copyDirectoryContentsTo(oldFolder, L"*.json", newFolder, false);
   // The summary of the new project is its own, not the old one's copy, at the current
   // database version.
   EditManager::updateProject(summary, {});
   EditManager::rebuildProjdb(newCookie, logger);
   // Must come before the edits are added and repaired, because the repair passes open edits by
   // cookie from the current project.
   EditManager::setCurrentProject(newCookie, 0);
   // These folders are made even if the old project lacks them. The last character, the separator,
   // is cut off for createDirectory. The groups folder is not among them and appears only when
   // there is one to copy.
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
   const std::vector<Cookie> edits = listEdits(oldFolder);
   for (size_t i = 0; i < edits.size(); ++i) {
      // The project's own edit was copied above and is not added again, but it still counts for
      // progress: with four edits the steps are 0.25, 0.5, 0.75 and 1. An empty list never reaches
      // the division.
      if (edits[i] != projectEdit)
         EditManager::addToProject(edits[i], oldFolder);
      logger.updateProgress(double(i + 1) / double(edits.size()), {});
   }
   // All edits must have been added by now, since the passes silently skip those that do not open.
   dealWithVideoMetadataIssues(oldCookie);
   dealWithSubclipFrameratesAndOffsets(oldCookie);
   patchUpSequenceEventsStartOffsetOnly(oldCookie);
   // Leaves the new project before the callback runs, so the listener starts from the lobby and
   // opens the project itself.
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   if (completion_)
      completion_->execute(NotifyMsg(Zb::Ptr<iObject>(new ProjectSelection(summary, {}))));
   return true;
}
