#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/EditModifier.h"
#include "outside/editing/FrameRate.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/LoggerHandle.h"
#include "outside/utility/configb.h"
#include "Zb/Callback.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"

#include <cstdint>
#include <utility>
#include <vector>

// Makes and opens the edits of the current project (Zb::CurrentProject). Each edit lives in
// the file "<cookie text>.edit" of the project's folder; an edit open anywhere in the
// process is one object, shared by every handle on it. Safe from any thread.
class EDITING_API EditManager
{
public:
   // A new clip of the given tracks and length (seconds), counted in rate (none: the
   // project's frame rate), stored under cookie; a null cookie gets a new 'E' cookie. An
   // empty modifier when cookie is not an edit's ('E') cookie, an edit of that cookie
   // exists already, or the file cannot be written.
   static EditModifier makeNewClip(int32_t videoTracks, int32_t audioTracks, double length, Zb::FrameRate rate,
                                   const Cookie& cookie);
   // The open edit of cookie; empty when the project has none.
   static EditPtr openEdit(const Cookie& cookie, eOpenFlags flags = eOpenNormal);
   // Whether the current project holds an edit of cookie.
   static bool exists(const Cookie& cookie);
   // A cookie of kind 'E' that no edit of the current project has.
   static Cookie newEditCookie();
   // Writes pending changes of open edits and records the call ("EditManager::flushChanges"
   // with the flag). Every change is written at once, but for those of an edit made under a
   // ProjDbModificationCoalescer of the thread, which wait for this call or its end.
   static void flushChanges(bool flag);
   // Deletes the edits of the cookies from the current project (their files and open
   // copies); a cookie without an edit there is passed over. Project listeners then hear
   // of the deleted logs, with the tag of the code that deleted them.
   static void deleteShots(const std::vector<Cookie>& cookies,
                           const LightweightString<char>& tag = LightweightString<char>());
   // Deletes the edit's file (and its backups, a journal line "EditManager::deleteEditFileAndBackups"
   // with the cookie's text and the tag); the edit no longer opens. False when the file stays.
   static bool deleteEditFileAndBackups(const Cookie& cookie, const LightweightString<char>& tag, int flags);
   // The same for each cookie of the list.
   static void deleteEditFilesAndBackups(const std::vector<Cookie>& cookies, const LightweightString<char>& tag, int flags);
   // A new empty sequence (log type 2) stored under cookie, of the tracks, length (seconds)
   // and rate; empty under the same conditions as makeNewClip.
   static EditModifier makeNewEdit(const Cookie& cookie, int32_t videoTracks, int32_t audioTracks, double length,
                                   Zb::FrameRate rate);
   // Tells the engine the project's custom attributes (recorded "EditManager::setCustomAttributes"
   // with their number).
   static void setCustomAttributes(const std::vector<LogAttribute>& attributes);

   // Sets one option of the current project (ProjOpts) and saves the options; false when
   // they cannot be stored.
   static bool setProjOpt(const LightweightString<char>& key, const LightweightString<char>& value);

   // Projects. A project lives in the folder of its cookie in a project space (space: empty
   // for the current one) with its summary; the lobby is the project "P0001000", current
   // until another is made current.
   static Cookie lobbyCookie();
   // Makes the project's folder and summary. A null cookie gets a new 'U' cookie (put in
   // the summary). False when the cookie is not a project's ('U' or 'P'), the project
   // exists already or its folder cannot be made. A 'P' project gets no database version.
   // The summary's creation time is kept; none (0) becomes now, as its last use always does.
   static bool createProject(Zb::ProjectSummary& summary, const LightweightString<wchar_t>& space);
   // Rewrites the summary of an existing project; false when there is none. A change of the
   // current project's is also recorded on its project edit (getProjectEdit) as a change of
   // its name attribute, reported to the project listeners with the tag of the modifier open
   // on that edit on this thread.
   static bool updateProject(const Zb::ProjectSummary& summary, const LightweightString<wchar_t>& space);
   // The current project's own record: an edit (in memory, no file) whose cookie is the
   // project's made an edit cookie (kind 'E'); null in the lobby and with no project current.
   static EditPtr getProjectEdit();
   // The project's summary with its custom metadata fields; an invalid cookie (null, 'I') is
   // the current project. A summary with a null cookie when there is no such project.
   static Zb::ProjectSummary getProjectSummary(const Cookie& project, const LightweightString<wchar_t>& space);
   static LightweightString<wchar_t> getProjectName(const Cookie& project);
   // The database version recorded for the project; 0 for none.
   static uint32_t getProjectDatabaseVersion(const Cookie& project);
   // Brings the project's database to the current version, reporting through logger.
   static bool rebuildProjdb(const Cookie& project, const LoggerHandle& logger);
   // Makes the project current (its last-used time is now) and its folder the current
   // project's; the lobby cookie makes the lobby current. 0 on success, 1 when there is no
   // such project (nothing changes). A change is reported to the project listeners
   // (ProjectListener) on the calling thread.
   static int setCurrentProject(const Cookie& project, int openBehaviour);
   // The open behaviour that makes a project current only to delete it; the project
   // listeners then tell its entry from an opening (isOpenForDeletion).
   static constexpr int eOpenForDeletion = 0x100;
   // Whether the current project was made current only to be deleted.
   static bool isOpenForDeletion();
   static Cookie getCurrentProjectID();
   static bool inLobby();
   // Opens the current project's database when it is not open yet (recorded
   // "EditManager::getProjdb"); the database's version.
   static uint32_t getProjdb();
   // Copies the edit of cookie from folder into the current project; false when it cannot.
   static bool addToProject(const Cookie& edit, const LightweightString<wchar_t>& folder);
   // Takes an edit that is not yet part of the current project (a browsed or previewed
   // item) into it: it becomes imported. Recorded with the cookie and the reason.
   static void addToProject(const EditModifier& edit, const LightweightString<wchar_t>& reason);
   // The project last used in a space, kept in the space's folder.
   static Cookie getLastUsedProject(const LightweightString<wchar_t>& space);
   static void setLastUsedProject(const LightweightString<wchar_t>& space, const Cookie& project);

   // The soft-cut duration of the current project (0 by default), kept with its video
   // settings; setting it is recorded.
   static double getSoftCutDuration();
   static void setSoftCutDuration(double duration);
   // Whether the current project holds no edit.
   static bool projectIsEmpty();
   // The log records of the current project: each edit's cookie with its modification time,
   // in cookie order, without opening the edits. The project's records are read from its
   // edit files once, then kept as edits are made, stored, opened and deleted here.
   static std::vector<std::pair<Cookie, uint32_t>> getLogRecords();
   // Records what an edit file now holds (called as the edit is written).
   static void noteLogRecord(const LightweightString<wchar_t>& file, const Cookie& cookie, uint32_t modTime);
   // Notices of the engine. The project-exit notice (projExitMsgType_, no payload) is
   // issued whenever the current project is about to change (the lobby included), on the
   // thread that changes it, while the old project is still current. The edit-modified
   // notice (editModifiedMsgType_, payload Modifications) is issued by the code that
   // changed edits, through issueNotification. Listeners run synchronously on the issuing
   // thread; the registration lasts as long as the guard.
   static const int projExitMsgType_;
   // The project-changed notice (no payload): a project (the lobby included) became current,
   // issued after it did, on the thread that changed it.
   static const int projChangedMsgType_;
   static const int editModifiedMsgType_;
   // The edit-stored notice (payload LogStorageEvent): an edit's changes were stored.
   static const int editStoredMsgType_;
   // The edit-altered notice (payload Modification with its view change): one edit changed
   // as its views see it; issued on the thread that changed it.
   static const int editAlteredMsgType_;
   static Zb::Ptr<Zb::Guard> registerNotification(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int messageType);
   static void issueNotification(const NotifyMsg& message, int messageType);

   // The payload of an edit-modified notice: which edits changed, each with the tag of the
   // code that changed it.
   class EDITING_API Modifications : public iObject
   {
   public:
      struct Modification
      {
         Cookie edit;
         LightweightString<char> origin;
      };
      std::vector<Modification> list;
   };

   // One entry of a batch of log changes that the engine reports to project listeners: the
   // edit and what changed in it (with the tag of the code that changed it).
   class EDITING_API Modification : public iObject
   {
   public:
      Modification(const EditPtr& edit, const EditModifications& modifications)
         : edit_(edit), modifications_(modifications)
      {
      }
      Modification(const EditPtr& edit, const EditModifications& modifications, const VobModification& viewChange)
         : edit_(edit), modifications_(modifications), viewChange_(viewChange)
      {
      }
      Modification(const Modification& other)
         : Zb::InternalRefCount(), iVirtual(), iObject(), edit_(other.edit_), modifications_(other.modifications_),
           viewChange_(other.viewChange_) {}

      const EditPtr& getEdit() const { return edit_; }
      const EditModifications& getModifications() const { return modifications_; }
      const VobModification& getViewChange() const { return viewChange_; }

   private:
      EditPtr edit_;
      EditModifications modifications_;
      VobModification viewChange_;
   };

   // The payload of an edit-stored notice.
   class EDITING_API LogStorageEvent : public iObject
   {
   public:
      explicit LogStorageEvent(const Cookie& cookie) : cookie_(cookie) {}
      const Cookie& getCookie() const { return cookie_; }

   private:
      Cookie cookie_;
   };

   // A copy of the edit that is nobody's to change: same cookie, name, shape, labels,
   // attributes and markers, kept in memory only and marked temporary. range: the part of
   // the edit to copy, (0, 0) for all of it (the stand-in always copies all). Empty for an
   // empty handle.
   static EditPtr makeTemporaryCopy(const EditPtr& edit, std::pair<double, double> range);

   // The options of the current project (the lobby has its own): a block of keyed texts,
   // read from the project's "ProjectOptions.txt" when the project becomes current and
   // written back by saveProjOpts and when the project is left. User-interface thread.
   static configb& ProjOpts();
   // Writes the current project's options to its folder; false when the file cannot be
   // written.
   static bool saveProjOpts();
   // Brings the project database's record of the edit up to date with its file (recorded
   // "EditManager::updateProjdbRec" with the cookie).
   static void updateProjdbRec(const Cookie& edit);

   // The edit stored in file (of any project, not opened); null when the file is not an
   // edit of cookie.
   static Zb::Ptr<Edit> load(const Cookie& cookie, const LightweightString<wchar_t>& file);
   // The edit stored in file, whatever its cookie; null when the file is not an edit.
   static Zb::Ptr<Edit> loadAny(const LightweightString<wchar_t>& file);
   // The file of the edit of cookie in the current project.
   static LightweightString<wchar_t> getFilenameForCookie(const Cookie& cookie);

private:
   static void loadProjOpts();
   static int switchCurrentProject(const Cookie& project);
};

// Adds the media files of an edit of original material to the project's lists of files
// (recorded "add_files_for_edit" with the cookie).
EDITING_API void add_files_for_edit(const Cookie& edit);
