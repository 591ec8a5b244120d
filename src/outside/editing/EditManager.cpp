/*
 * Creates, opens and deletes the current project's edits, each stored as a JSON file named after
 * its cookie. A process-wide registry maps file paths to open edits, so repeated openEdit calls
 * share one object; openEdit fills it from load, and makeNewClip adds an edit once its file is
 * stored. A second store keeps cookies and modification times per folder, filled on the first
 * getLogRecords call and updated as files are read or deleted. Where both locks are needed, the
 * registry's is taken first and the records' second; the reverse order could deadlock.
 */
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectListener.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditingFiles.h"
#include "outside/editing/SaveCoalescing.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <cmath>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <string>

namespace {

const wchar_t kEditExtension[] = L".edit";

// Every edit made or read in this process, by file: one object per edit, so all handles
// see one state. Edits stay for the process's life; every change is already in the file.
struct Registry
{
   // Guards all the fields below, the random generator included.
   CriticalSection lock;
   std::map<LightweightString<wchar_t>, Zb::Ptr<Edit>> edits;
   // The edits of one folder that openEdit found, by cookie: found again without a path.
   LightweightString<wchar_t> indexedFolder;
   // Holds for indexedFolder only: the same cookie in another project folder names another file,
   // so openEdit clears this map when the folder changes.
   std::map<Cookie, Zb::Ptr<Edit>> indexed;
   std::mt19937_64 random{std::random_device{}()};
};

// The log records (cookie and modification time) of each project folder that was asked for,
// kept as edit files are written and deleted. Its own lock: edits note their writes under
// their own locks, which the registry's users may hold.
struct LogRecords
{
   std::mutex lock;
   // A folder has an entry only once getLogRecords has listed it; a missing entry means "not read
   // yet", not "no edits".
   std::map<LightweightString<wchar_t>, std::map<Cookie, uint32_t>> folders;
};

LogRecords& logRecords()
{
   // Never deleted, so it stays usable while other static objects are destroyed at process exit.
   static LogRecords* const instance = new LogRecords;
   return *instance;
}

// The folder part of an edit file's path, as Zb::CurrentProject::getFolder gives it.
LightweightString<wchar_t> folderOf(const LightweightString<wchar_t>& file)
{
   // i counts the characters kept, slash included: for "a/b.edit" the loop stops at i = 2 and
   // gives "a/".
   for (size_t i = file.size(); i > 0; --i)
      if (file[i - 1] == L'/')
         return file.substr(0, unsigned(i));
   return LightweightString<wchar_t>();
}

void forgetLogRecord(const LightweightString<wchar_t>& file, const Cookie& cookie)
{
   LogRecords& records = logRecords();
   std::lock_guard<std::mutex> hold(records.lock);
   const auto found = records.folders.find(folderOf(file));
   // Without an entry there is nothing to erase: the folder will be listed from disk when first
   // asked for.
   if (found != records.folders.end())
      found->second.erase(cookie);
}

Registry& registry()
{
   static Registry* const instance = new Registry;
   return *instance;
}

LightweightString<wchar_t> fileIn(const LightweightString<wchar_t>& folder, const Cookie& cookie)
{
   // No separator is inserted, so folder must already end in one.
   return folder + Zb::WStringFromAscii(cookie.asString()) + kEditExtension;
}

LightweightString<wchar_t> fileOf(const Cookie& cookie)
{
   // The path follows the project that is current at the time of the call, so the same cookie
   // gives another path after a project change.
   return fileIn(Zb::CurrentProject::getFolder(), cookie);
}

// Drops the open edit of the file. Called with the registry's lock held.
void forget(Registry& r, const LightweightString<wchar_t>& file, const Cookie& cookie)
{
   // Both maps must let go: openEdit looks in indexed first and would otherwise still hand out the
   // dropped edit.
   r.edits.erase(file);
   r.indexed.erase(cookie);
}

} // namespace


Zb::Ptr<Edit> EditManager::loadAny(const LightweightString<wchar_t>& file)
{
   SaveCoalescing::storeHeldEdit(file); // the file read is the edit as it stands
   // The cookie comes from the file's content rather than its name, and load then parses the file
   // again with it. The result is not entered in the registry, so it is a separate object from the
   // one openEdit gives for the same file.
   const Zb::Ptr<JSON::Element> root = JSON::parseFile(file, StoredFile::eMetadata);
   if (!root || !root->isObject() || Cookie(root->getString("cookie")).isNull())
      return Zb::Ptr<Edit>();
   return load(Cookie(root->getString("cookie")), file);
}

LightweightString<wchar_t> EditManager::getFilenameForCookie(const Cookie& cookie)
{
   return fileOf(cookie);
}

// Builds a new edit from its file without touching the registry; openEdit registers the result
// itself. Returns null when the file does not parse to an object or holds another cookie.
Zb::Ptr<Edit> EditManager::load(const Cookie& cookie, const LightweightString<wchar_t>& file)
{
   const Zb::Ptr<JSON::Element> root = JSON::parseFile(file, StoredFile::eMetadata);
   // Rejects a file whose content belongs to another edit, for example one copied under a new
   // name; registering it would tie the wrong cookie to this path.
   if (!root || !root->isObject() || Cookie(root->getString("cookie")) != cookie)
      return Zb::Ptr<Edit>();
   Zb::Ptr<Edit> edit(new Edit(cookie));
   edit->name_ = root->getWString("name");
   edit->temporary_ = root->getBool("temporary", false);
   edit->hidden_ = root->getBool("hidden", false);
   edit->readOnly_ = root->getBool("read_only", false);
   edit->imported_ = root->getBool("imported", false);
   edit->modTime_ = uint32_t(root->getInt("mod_time"));
   edit->owner_ = root->getWString("OWNER");
   if (const Zb::Ptr<JSON::Element> config = root->getChild("config"))
      for (unsigned i = 0; i < config->getNumChildren(); ++i)
         edit->config_.set(config->getName(int(i)), config->getChild(int(i))->asString());
   edit->audioOnly_ = root->getBool("audio_only", false);
   edit->still_ = root->getBool("still", false);
   edit->videoTracks_ = int32_t(root->getInt("video_tracks"));
   edit->audioTracks_ = int32_t(root->getInt("audio_tracks"));
   edit->length_ = root->getDouble("length");
   edit->sourceRate_ = Zb::FrameRate(root->getInt("source_rate"));
   if (const Zb::Ptr<JSON::Element> labels = root->getChild("labels")) {
      for (const Zb::Ptr<JSON::Element>& item : labels->getChildren()) {
         EditLabel label;
         label.labelType_ = int32_t(item->getInt("type"));
         label.start_ = item->getInt("start");
         label.rate_ = Zb::FrameRate(item->getInt("rate"));
         label.scanMode_ = int32_t(item->getInt("scan_mode"));
         label.dropFrame_ = item->getBool("drop_frame", false);
         label.mediumRoll_.medium = int32_t(item->getInt("medium", 1));
         label.mediumRoll_.roll = int32_t(item->getInt("roll", 1));
         // The length is optional. Without one hasLength_ stays false, and the label then has no
         // upper bound in contains().
         if (item->hasNum("length")) {
            label.length_ = item->getInt("length");
            label.lengthState_ = 1;
            label.hasLength_ = true;
         }
         label.medium_ = int32_t(item->getInt("recorded_medium"));
         label.tcKind_ = int32_t(item->getInt("tc_kind"));
         edit->labels_.push_back(label);
      }
   }
   if (const Zb::Ptr<JSON::Element> attributes = root->getChild("attributes")) {
      for (const Zb::Ptr<JSON::Element>& item : attributes->getChildren())
         edit->attributes_.add(LogAttribute(LogAttribute::eType(item->getInt("type"))), item->getString("value"));
   }
   edit->mediaFile_ = root->getWString("media_file");
   edit->content_.setLogType(eLogType(root->getInt("log_type", eLogClip)));
   if (const Zb::Ptr<JSON::Element> video = root->getChild("video")) {
      edit->videoMetadata_.frameRate = Zb::FrameRate(video->getInt("rate"));
      edit->videoMetadata_.width = uint32_t(video->getInt("width"));
      edit->videoMetadata_.height = uint32_t(video->getInt("height"));
      edit->videoMetadata_.format = uint32_t(video->getInt("format"));
   }
   edit->sourceMedium_ = Medium(root->getInt("medium"));
   if (const Zb::Ptr<JSON::Element> events = root->getChild("events")) {
      for (const Zb::Ptr<JSON::Element>& item : events->getChildren())
         edit->events_.push_back({int32_t(item->getInt("channel")), Cookie(item->getString("strip")),
                                  item->getDouble("time")});
   }
   // Read while the edit has no file yet: reading writes nothing.
   Edit::readCues(*root, edit->cueList_);
   edit->file_ = file;
   // Takes the records' lock while openEdit holds the registry's, which is why no code may call
   // openEdit with the records' lock held.
   noteLogRecord(file, cookie, edit->modTime_);
   return edit;
}

EditModifier EditManager::makeNewClip(int32_t videoTracks, int32_t audioTracks, double length, Zb::FrameRate rate,
                                      const Cookie& cookie)
{
   // isfinite also catches NaN, which length < 0 alone would let through.
   if (videoTracks < 0 || audioTracks < 0 || !std::isfinite(length) || length < 0)
      return EditModifier();
   Registry& r = registry();
   // Held from the check that the cookie is free until the edit is registered, so two threads
   // cannot create the same one. newEditCookie and exists take this lock again, so it must admit a
   // thread that already holds it.
   CriticalSectionScope hold(r.lock);
   const Cookie clipCookie = cookie.isNull() ? newEditCookie() : cookie;
   if (clipCookie.kind() != Cookie::eEdit || exists(clipCookie))
      return EditModifier();
   Zb::Ptr<Edit> edit(new Edit(clipCookie));
   edit->setShape(videoTracks, audioTracks, length);
   edit->sourceRate_ = rate == Zb::eFrameRateNone ? Zb::CurrentProject::getFrameRate() : rate;
   // A new edit is a change made here: a repository compares this with its last synchronisation.
   edit->modTime_ = uint32_t(std::time(nullptr));
   const LightweightString<wchar_t> file = fileOf(clipCookie);
   edit->setFile(file);
   // The file is written before the edit is registered, so a failed store leaves no entry that
   // openEdit could find.
   if (!edit->store())
      return EditModifier();
   // Made in a batch: its further changes are written together.
   edit->holdSaves_ = SaveCoalescing::active();
   r.edits[file] = edit;
   return EditModifier(EditPtr(edit), L"New clip");
}

// Deletes the edits one by one, skipping cookies of other kinds, and tells the listeners once at
// the end, with only those whose file was deleted here. The registry's lock covers just the
// forgetting, not the file work or the notification.
void EditManager::deleteShots(const std::vector<Cookie>& cookies, const LightweightString<char>& tag)
{
   Registry& r = registry();
   std::vector<Cookie> deleted;
   for (const Cookie& cookie : cookies) {
      if (cookie.kind() != Cookie::eEdit)
         continue;
      const LightweightString<wchar_t> file = fileOf(cookie);
      {
         CriticalSectionScope hold(r.lock);
         forget(r, file, cookie);
      }
      // Must come before the deletion: a held change stored afterwards would bring the file back.
      SaveCoalescing::dropHeldEdit(file);
      if (OS()->fileMgr()->deleteFile(file))
         deleted.push_back(cookie);
      // Tests for the file rather than the result above, so a record is also dropped when its file
      // was already gone, while a file that could not be deleted keeps its record.
      if (!OS()->fileMgr()->fileExists(file))
         forgetLogRecord(file, cookie);
   }
   if (!deleted.empty())
      ProjectListener::notifyLogsDeletion(deleted, tag);
}

// Answers whether the file is gone afterwards, so a file that never existed counts as success.
// Unlike deleteShots, it sends no deletion notice to ProjectListener.
bool EditManager::deleteEditFileAndBackups(const Cookie& cookie, const LightweightString<char>& tag, int)
{
   Journal::record("EditManager::deleteEditFileAndBackups", {cookie.asString().c_str(), tag.c_str()});
   if (cookie.kind() != Cookie::eEdit)
      return false;
   Registry& r = registry();
   const LightweightString<wchar_t> file = fileOf(cookie);
   {
      CriticalSectionScope hold(r.lock);
      forget(r, file, cookie);
   }
   SaveCoalescing::dropHeldEdit(file);
   const bool gone = !OS()->fileMgr()->fileExists(file) || OS()->fileMgr()->deleteFile(file);
   if (gone)
      forgetLogRecord(file, cookie);
   return gone;
}

void EditManager::deleteEditFilesAndBackups(const std::vector<Cookie>& cookies, const LightweightString<char>& tag, int flags)
{
   // Results are not collected; one failure does not stop the remaining deletions.
   for (const Cookie& cookie : cookies)
      deleteEditFileAndBackups(cookie, tag, flags);
}

EditModifier EditManager::makeNewEdit(const Cookie& cookie, int32_t videoTracks, int32_t audioTracks, double length,
                                      Zb::FrameRate rate)
{
   EditModifier made = makeNewClip(videoTracks, audioTracks, length, rate, cookie);
   // A sequence is made as a clip first and then given its log type; a failed creation is passed
   // on as the empty modifier.
   if (made)
      made->setLogType(eLogSequence);
   return made;
}

void EditManager::setCustomAttributes(const std::vector<LogAttribute>& attributes)
{
   Journal::record("EditManager::setCustomAttributes", {std::to_string(attributes.size())});
}

// Looks in three places, cheapest first: the cookie index, the registry by path, then the file.
// The lock is held throughout, so two threads opening the same edit get one object instead of
// loading it twice. Failures are not remembered, so a later call looks at the disk again.
EditPtr EditManager::openEdit(const Cookie& cookie, eOpenFlags)
{
   if (cookie.kind() != Cookie::eEdit)
      return EditPtr();
   Registry& r = registry();
   const LightweightString<wchar_t> folder = Zb::CurrentProject::getFolder();
   CriticalSectionScope hold(r.lock);
   if (folder == r.indexedFolder) {
      const auto known = r.indexed.find(cookie);
      if (known != r.indexed.end())
         return EditPtr(known->second);
   } else {
      // Only the index is reset. The edits map is keyed by full path and stays, so returning to an
      // earlier project finds the same objects.
      r.indexedFolder = folder;
      r.indexed.clear();
   }
   const LightweightString<wchar_t> file = fileIn(folder, cookie);
   const auto found = r.edits.find(file);
   if (found != r.edits.end()) {
      r.indexed[cookie] = found->second;
      return EditPtr(found->second);
   }
   if (!OS()->fileMgr()->fileExists(file))
      return EditPtr();
   const Zb::Ptr<Edit> edit = load(cookie, file);
   if (!edit)
      return EditPtr();
   r.edits[file] = edit;
   r.indexed[cookie] = edit;
   return EditPtr(edit);
}

bool EditManager::exists(const Cookie& cookie)
{
   if (cookie.kind() != Cookie::eEdit)
      return false;
   Registry& r = registry();
   CriticalSectionScope hold(r.lock);
   const LightweightString<wchar_t> file = fileOf(cookie);
   // An edit in the registry counts even when its file is missing, so its cookie is not given out
   // again.
   return r.edits.count(file) != 0 || OS()->fileMgr()->fileExists(file);
}

Cookie EditManager::newEditCookie()
{
   Registry& r = registry();
   CriticalSectionScope hold(r.lock);
   // Draws until a cookie is unused. Setting the lowest bit keeps the number from being 0: a draw
   // of 1 shifts to 0 and becomes 1. The cookie is not reserved; makeNewClip keeps it free by
   // holding the lock until the edit is registered.
   for (;;) {
      // 63 bits keep the number positive wherever it is read as a signed value.
      const Cookie cookie(Cookie::eEdit, (r.random() >> 1) | 1);
      if (!exists(cookie))
         return cookie;
   }
}

void EditManager::flushChanges(bool flag)
{
   // Held edits are stored whatever the flag says; the flag goes to the journal only.
   SaveCoalescing::storeHeldEdits();
   Journal::record("EditManager::flushChanges", {flag ? "true" : "false"});
}

void EditManager::noteLogRecord(const LightweightString<wchar_t>& file, const Cookie& cookie, uint32_t modTime)
{
   if (!file.endsWith(kEditExtension, true))
      return;
   LogRecords& records = logRecords();
   std::lock_guard<std::mutex> hold(records.lock);
   // A folder that was not listed yet is left out on purpose: an entry holding just this edit
   // would make getLogRecords take it for the complete list.
   const auto found = records.folders.find(folderOf(file));
   if (found != records.folders.end())
      found->second[cookie] = modTime;
}

// Answers from memory once the folder has an entry; the first call lists the folder and opens its
// edits. The result is a copy, ordered by cookie.
std::vector<std::pair<Cookie, uint32_t>> EditManager::getLogRecords()
{
   const LightweightString<wchar_t> folder = Zb::CurrentProject::getFolder();
   LogRecords& records = logRecords();
   {
      // The scope releases the lock before the edits are opened: load notes its record under the
      // same lock, and std::mutex cannot be taken twice by one thread.
      std::lock_guard<std::mutex> hold(records.lock);
      const auto found = records.folders.find(folder);
      if (found != records.folders.end())
         return {found->second.begin(), found->second.end()};
   }
   // First asked: the records of the project's edit files, read without the lock (reading
   // notes each record, which the folder's entry, made below, then keeps).
   std::map<Cookie, uint32_t> read;
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(folder + L"*" + kEditExtension, items, true, false);
   for (const iFileManager::DirectoryItem& item : items) {
      const std::string name = toUTF8(item.name).c_str();
      // Cuts the name at its last dot to get the cookie's text; a name that gives a null cookie is
      // skipped.
      const Cookie cookie(LightweightString<char>(name.substr(0, name.rfind('.')).c_str()));
      if (cookie.isNull())
         continue;
      if (const EditPtr edit = openEdit(cookie))
         read[cookie] = edit->getModTime();
   }
   std::lock_guard<std::mutex> hold(records.lock);
   // Another reader may have made the entry meanwhile; what it holds is kept.
   std::map<Cookie, uint32_t>& kept = records.folders[folder];
   // emplace leaves an existing time alone: if this call read 3 and another thread has since noted
   // 5, 5 stays. The entry is made even when nothing was read, so an empty project is not listed
   // again.
   for (const auto& [cookie, time] : read)
      kept.emplace(cookie, time);
   return {kept.begin(), kept.end()};
}

bool EditManager::projectIsEmpty()
{
   std::vector<iFileManager::DirectoryItem> items;
   // Goes by file names alone; nothing is opened, so an unreadable edit file still makes the
   // project non-empty.
   OS()->fileMgr()->getDirectoryContents(Zb::CurrentProject::getFolder() + L"*" + kEditExtension, items, true, false);
   return items.empty();
}

bool EditManager::setProjOpt(const LightweightString<char>& key, const LightweightString<char>& value)
{
   ProjOpts().set(key, value);
   return saveProjOpts();
}

EditPtr EditManager::makeTemporaryCopy(const EditPtr& edit, std::pair<double, double>)
{
   if (!edit)
      return EditPtr();
   // The copy keeps the cookie of its source but is not registered, so openEdit goes on giving the
   // original.
   Zb::Ptr<Edit> copy(new Edit(edit->getCookie()));
   copy->copyFrom(*edit.get());
   copy->setTemporary(true);
   return EditPtr(copy);
}

void EditManager::updateProjdbRec(const Cookie& edit)
{
   // Makes a journal entry only; the records that getLogRecords answers from do not change.
   Journal::record("EditManager::updateProjdbRec", {edit.asString().c_str()});
}

void add_files_for_edit(const Cookie& edit)
{
   Journal::record("add_files_for_edit", {edit.asString().c_str()});
}
