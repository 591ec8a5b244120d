#include "outside/importexport/RepositorySyncer.h"

#include "OS/iFileManager.h"
#include "OS/PathFunctions.h"
#include "OS/iOperatingSystem.h"
#include "edit/iMediaFileRepository.h"
#include "misc/PathsLite.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/Projdb.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/ImportExportSettings.h"
#include "outside/utility/Journal.h"
#include "outside/importexport/MediaFileRepositoryBase.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/utility/FileData.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Log.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemUtils.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <climits>
#include <map>
#include <sstream>
#include <filesystem>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>
#include <string>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

LightweightString<wchar_t> separator()
{
   const wchar_t text[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   return LightweightString<wchar_t>(text);
}

} // namespace

bool RepositorySyncer::isSafeFolderName(const LightweightString<wchar_t>& text)
{
   return MediaFileRepositoryBase::isSafeFileName(text);
}

LightweightString<wchar_t> RepositorySyncer::getRepositoryLocation(const LightweightString<wchar_t>& name)
{
   if (!isSafeFolderName(name))
      return {};
   return ProjectSpacesManager::getRepositoriesRoot() + name + separator();
}

LightweightString<wchar_t> RepositorySyncer::getServerSpaceLocation(const LightweightString<wchar_t>& name,
                                                                    const LightweightString<wchar_t>& serverID)
{
   const LightweightString<wchar_t> repository = getRepositoryLocation(name);
   if (repository.empty() || !isSafeFolderName(serverID))
      return {};
   return repository + serverID + separator();
}

LightweightString<wchar_t> RepositorySyncer::getLocalProjectsLocation(const LightweightString<wchar_t>& name,
                                                                      const LightweightString<wchar_t>& serverID,
                                                                      const LightweightString<wchar_t>& user)
{
   const LightweightString<wchar_t> space = getServerSpaceLocation(name, serverID);
   if (space.empty() || !isSafeFolderName(user))
      return {};
   return space + L"Users" + separator() + user + separator();
}

LightweightString<wchar_t> RepositorySyncer::getTempFolder(const LightweightString<wchar_t>& name,
                                                           const LightweightString<wchar_t>& serverID)
{
   const LightweightString<wchar_t> space = getServerSpaceLocation(name, serverID);
   return space.empty() ? space : space + L"Temp" + separator();
}

// Server spaces, users and stored texts --------------------------------------------------

namespace {

std::mutex& storeLock()
{
   static std::mutex* const lock = new std::mutex;
   return *lock;
}

LightweightString<wchar_t> storePath()
{
   return ProjectSpacesManager::getRepositoriesRoot() + L"ServerSpaces.json";
}

std::string utf8(const LightweightString<wchar_t>& text)
{
   return toUTF8(text).c_str();
}

std::string member(const nlohmann::json& object, const char* key)
{
   const auto found = object.find(key);
   return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The store as its writers change it; false when the file exists but holds no object (the
// store is then empty).
bool readStore(nlohmann::json& store)
{
   const LightweightString<wchar_t> path = storePath();
   const Zb::Ptr<iMemHolder> bytes = loadStoredFile(path, StoredFile::eSetting);
   store = nlohmann::json();
   if (bytes)
      store = nlohmann::json::parse(static_cast<const char*>(bytes->getBuffer()),
                                    static_cast<const char*>(bytes->getBuffer()) + bytes->getUsed(), nullptr, false);
   if (store.is_object())
      return true;
   store = nlohmann::json::object();
   return !OS()->fileMgr()->fileExists(path);
}

nlohmann::json loadStore()
{
   nlohmann::json store;
   readStore(store);
   return store;
}

// The object member of that name, made anew where it holds something else.
nlohmann::json& objectMember(nlohmann::json& object, const char* key)
{
   nlohmann::json& value = object[key];
   if (!value.is_object())
      value = nlohmann::json::object();
   return value;
}

bool saveStore(const nlohmann::json& store)
{
   if (!makeFolders(ProjectSpacesManager::getRepositoriesRoot()))
      return false;
   // A stored file that cannot be read is kept aside rather than replaced: a hand-edited
   // file with a slip is not lost. (Anything else standing there is not the store.)
   nlohmann::json current;
   const LightweightString<char> path = toUTF8(storePath());
   std::error_code ignored;
   if (!readStore(current) && std::filesystem::is_regular_file(path.c_str(), ignored)) {
      const LightweightString<char> aside = path + ".damaged";
      if (std::rename(path.c_str(), aside.c_str()) != 0) {
         Log("Stored file %s is no server space list and could not be kept aside; not replaced\n", path.c_str());
         return false;
      }
      Log("Stored file %s is no server space list; kept as %s\n", path.c_str(), aside.c_str());
   }
   const std::string text = store.dump(1);
   return saveFile(storePath(), text.data(), unsigned(text.size()), true, FileAccess::eOwnerOnly);
}

nlohmann::json toJSON(const ServerSpace& space)
{
   nlohmann::json addresses = nlohmann::json::array();
   for (const ServerSpace::Address& address : space.addresses_)
      addresses.push_back({{"host", utf8(address.host_)}, {"port", address.port_}});
   nlohmann::json users = nlohmann::json::array();
   for (const ServerSpace::User& user : space.users_) {
      nlohmann::json item = {{"user", utf8(user.credentials_.getUserName())}};
      // A password not kept leaves no trace, not even its obscured empty form.
      if (!user.credentials_.getPassword().empty())
         item["password"] = RepositorySyncer::obscure(toUTF8(user.credentials_.getPassword())).c_str();
      item["text"] = utf8(user.text_);
      users.push_back(item);
   }
   return {{"addresses", addresses},    {"name", utf8(space.name_)}, {"server_id", utf8(space.serverID_)}, {"users", users},
           {"option0", space.option0_}, {"option1", space.option1_}, {"folder", utf8(space.folder_)}};
}

// One server space as stored; members of the wrong type read as their defaults, each with a
// log line naming the file and the member.
ServerSpace fromJSON(const JSON::Element& object)
{
   ServerSpace space;
   if (!object.isObject())
      return space;
   if (const Zb::Ptr<JSON::Element> addresses = object.getArray("addresses"))
      for (const Zb::Ptr<JSON::Element>& item : addresses->getChildren()) {
         ServerSpace::Address address;
         address.host_ = item->getWString("host");
         const int64_t port = item->getInt("port", 0);
         if (port < 0 || port > 65535)
            Log("Stored file %s: \"port\" %lld is no port; its default is used\n", toUTF8(storePath()).c_str(),
                static_cast<long long>(port));
         else
            address.port_ = uint16_t(port);
         space.addresses_.push_back(address);
      }
   if (const Zb::Ptr<JSON::Element> users = object.getArray("users"))
      for (const Zb::Ptr<JSON::Element>& item : users->getChildren()) {
         ServerSpace::User user;
         const LightweightString<char> password = RepositorySyncer::deObscure(item->getString("password"));
         user.credentials_ = Credentials(item->getWString("user"), fromUTF8(password));
         user.text_ = item->getWString("text");
         space.users_.push_back(user);
      }
   space.name_ = object.getWString("name");
   space.serverID_ = object.getWString("server_id");
   space.option0_ = object.getBool("option0", false);
   space.option1_ = object.getBool("option1", false);
   space.folder_ = object.getWString("folder");
   return space;
}

// The parts of a remote space's folder below the repositories root: repository, server
// id, "Users", user.
std::vector<LightweightString<wchar_t>> folderParts(const LightweightString<wchar_t>& path)
{
   const LightweightString<wchar_t> folder = path.empty() ? ProjectSpacesManager::getCurrentProjectSpace() : path;
   const LightweightString<wchar_t> root = ProjectSpacesManager::getRepositoriesRoot();
   std::vector<LightweightString<wchar_t>> parts;
   if (folder.size() <= root.size() || folder.substr(0, root.size()) != root)
      return parts;
   const wchar_t separator = OS()->fileMgr()->getPathSeparator();
   size_t start = root.size();
   for (size_t i = start; i <= folder.size(); ++i)
      if (i == folder.size() || folder[i] == separator) {
         if (i > start)
            parts.push_back(folder.substr(start, i - start));
         start = i + 1;
      }
   return parts;
}

iMediaFileRepository* repositoryOf(iRemoteProjectSpace* space)
{
   return dynamic_cast<iMediaFileRepository*>(space);
}

// The last synchronisation of a project is kept in its folder, so that what counts as changed
// here since then means the same after a restart.
std::mutex lastSyncLock;

LightweightString<wchar_t> lastSyncFile(const LightweightString<wchar_t>& project)
{
   return project.empty() ? project : project + L"RepositorySync.txt";
}

// Hands each line of the text (without its newline) to the visitor until it answers false;
// answers whether every line was taken.
template <typename Visitor>
bool forEachLine(const std::string& text, Visitor visit)
{
   std::size_t start = 0;
   while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos)
         end = text.size();
      if (!visit(text.substr(start, end - start)))
         return false;
      start = end + 1;
   }
   return true;
}

// The file holds a few short lines; anything larger is not one this class wrote.
const std::size_t kLastSyncFileCap = 4096;

// The line that says a full synchronisation kept the time. Earlier builds wrote the server's
// newest listed date as its value; nothing reads the value now, and none is written.
const char kFullSyncKey[] = "server_last_modified";

// What the file keeps: this machine's time of the last synchronisation, and whether a full
// synchronisation kept it. Trusted only when it is a plain file (not reached through a link),
// small, with each value once, a time not ahead of now, and the full synchronisation's line
// present: a time only publishing kept, a file of an earlier form, a damaged one or one from a
// machine whose clock ran ahead is no kept synchronisation.
struct KeptSync
{
   bool trusted = false;
   int64_t time = 0;
};

KeptSync readKeptSync(const LightweightString<wchar_t>& file)
{
   KeptSync kept;
   if (file.empty())
      return kept;
   const int descriptor = ::open(toUTF8(file).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
   if (descriptor < 0)
      return kept;
   std::string text;
   struct stat status;
   if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && std::size_t(status.st_size) <= kLastSyncFileCap) {
      char buffer[kLastSyncFileCap + 1];
      ssize_t got;
      while (text.size() <= kLastSyncFileCap &&
             ((got = ::read(descriptor, buffer, sizeof buffer - text.size())) > 0 || (got < 0 && errno == EINTR)))
         if (got > 0)
            text.append(buffer, std::size_t(got));
   } else {
      text.assign(kLastSyncFileCap + 1, '\0');
   }
   ::close(descriptor);
   if (text.size() > kLastSyncFileCap)
      return kept;
   std::map<std::string, std::string> values;
   const bool wellFormed = forEachLine(text, [&](const std::string& line) {
      const std::size_t equals = line.find('=');
      return line.empty() ||
             (equals != std::string::npos && values.emplace(line.substr(0, equals), line.substr(equals + 1)).second);
   });
   if (!wellFormed)
      return kept;
   const auto time = values.find("last_sync");
   if (time == values.end() || !values.count(kFullSyncKey) || time->second.empty())
      return kept;
   char* end = nullptr;
   errno = 0;
   const long long seconds = std::strtoll(time->second.c_str(), &end, 10);
   if (*end != 0 || errno != 0 || seconds <= 0 || seconds > int64_t(std::time(nullptr)))
      return kept;
   kept.trusted = true;
   kept.time = seconds;
   return kept;
}

// Now as the time; full: as kept by a full synchronisation (else the file keeps no trusted
// synchronisation).
void writeKeptSync(const LightweightString<wchar_t>& project, bool full)
{
   std::string text = "last_sync=" + std::to_string(int64_t(std::time(nullptr))) + "\n";
   if (full)
      text += std::string(kFullSyncKey) + "=\n";
   if (!saveFile(lastSyncFile(project), text.data(), unsigned(text.size())))
      Log("RepositorySyncer::updateLastSyncTime() : the time of the last synchronisation of '%s' could not be kept\n",
          toUTF8(project).c_str());
}

// The marks of the person's changes, one line each: "<cookie>=<generation>", then " unsent"
// for an unsent mark, and for a mark of parts " markers" and " fields=<type>,<type>..." (the
// list may be empty); a mark with neither names the whole item, as every mark of the earlier
// form does.
std::mutex localChangesLock;
std::atomic<uint64_t> lastGeneration{0}; // generations keep growing while the process lives

using LocalChanges = std::map<std::string, RepositorySyncer::LocalChange>;

LightweightString<wchar_t> localChangesFile(const LightweightString<wchar_t>& project)
{
   return project.empty() ? project : project + L"RepositoryChanges.txt";
}

// The words after a mark's generation; false for one that is not a mark's.
bool readMarkWords(const std::string& words, RepositorySyncer::LocalChange& mark)
{
   std::istringstream in(words);
   for (std::string word; in >> word;) {
      if (word == "unsent") {
         mark.unsent = true;
      } else if (word == "markers") {
         mark.parts.whole = false;
         mark.parts.markers = true;
      } else if (word.rfind("fields=", 0) == 0) {
         mark.parts.whole = false;
         std::istringstream list(word.substr(7));
         for (std::string type; std::getline(list, type, ',');) {
            char* end = nullptr;
            const long value = std::strtol(type.c_str(), &end, 10);
            if (type.empty() || *end != 0 || value <= 0 || value > INT32_MAX)
               return false;
            mark.parts.fields.insert(int32_t(value));
         }
      } else {
         return false;
      }
   }
   return true;
}

std::string markWords(const RepositorySyncer::LocalChange& mark)
{
   std::string words = mark.unsent ? " unsent" : "";
   if (mark.parts.whole)
      return words;
   if (mark.parts.markers)
      words += " markers";
   words += " fields=";
   for (auto type = mark.parts.fields.begin(); type != mark.parts.fields.end(); ++type)
      words += (type == mark.parts.fields.begin() ? "" : ",") + std::to_string(*type);
   return words;
}

// A bound no project's marks reach (a mark is a line of some 40 bytes): a file past it is
// none this class wrote.
const uint64_t kLocalChangesBound = uint64_t(1) << 30;
// The largest generation read as it is: those made after it cannot wrap to 0 (no mark).
const uint64_t kGenerationBound = uint64_t(1) << 62;

// The marks of a file that cannot keep them (it cannot be written, or cannot be read and is
// not a file that can be kept aside), held here for the rest of the process in its place:
// readers see them, and the next write that succeeds keeps them. And the files whose trouble
// the person was told of since they last kept their marks. By file; under localChangesLock.
std::map<std::string, LocalChanges> heldLocalChanges;
std::set<std::string> toldLocalChanges;

// What is to be told of files whose marks are in trouble, told once the lock is let go; and
// who tells the person. Under localChangesLock.
std::vector<std::pair<std::string, RepositorySyncer::MarksTrouble>> untoldLocalChanges;
RepositorySyncer::MarksTroubleHandler marksTroubleHandler;

// Under localChangesLock. Tells the person, once until the file keeps its marks again, that
// the changes it marks may not reach the server.
void tellLocalChangesTrouble(const std::string& path, const char* why, RepositorySyncer::MarksTrouble trouble)
{
   if (!toldLocalChanges.insert(path).second)
      return;
   LogBoth("RepositorySyncer : changes to the project's items may not reach the server: their marks in '%s' %s\n",
           path.c_str(), why);
   Journal::record("RepositorySyncer::changesAtRisk", {path, why});
   untoldLocalChanges.emplace_back(path, trouble);
}

// Outside localChangesLock: tells the person what tellLocalChangesTrouble kept to be told.
void tellUntoldLocalChanges()
{
   std::vector<std::pair<std::string, RepositorySyncer::MarksTrouble>> untold;
   RepositorySyncer::MarksTroubleHandler handler;
   {
      std::lock_guard<std::mutex> hold(localChangesLock);
      untold.swap(untoldLocalChanges);
      handler = marksTroubleHandler;
   }
   if (handler)
      for (const auto& [path, trouble] : untold)
         handler(fromUTF8(path.c_str()), trouble);
}

enum class MarksFile { eMissing, eRead, eRefused };

// Under localChangesLock. The marks the file holds, read without following a link at it; a
// file that cannot be read (logged) is refused. A line that does not read as a mark is passed
// over; one whose generation is not plain digits within kGenerationBound (hand-edited, or
// damaged) keeps its item marked at the first generation, older than every later change.
MarksFile readLocalChangesFile(const LightweightString<wchar_t>& file, LocalChanges& marks)
{
   marks.clear();
   const LightweightString<char> path = toUTF8(file);
   struct stat status;
   if (path.empty() || ::lstat(path.c_str(), &status) != 0)
      return path.empty() || errno == ENOENT ? MarksFile::eMissing : MarksFile::eRefused;
   if (S_ISLNK(status.st_mode)) {
      Log("RepositorySyncer : '%s' is a link and is not read\n", path.c_str());
      return MarksFile::eRefused;
   }
   const Zb::Ptr<iMemHolder> bytes = loadStoredFile(file, kLocalChangesBound);
   if (!bytes)
      return MarksFile::eRefused;
   const std::string text(static_cast<const char*>(bytes->getBuffer()), bytes->getUsed());
   forEachLine(text, [&](const std::string& line) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos || equals == 0)
         return true;
      const char* const start = line.c_str() + equals + 1;
      char* rest = nullptr;
      errno = 0;
      RepositorySyncer::LocalChange mark;
      mark.generation = std::strtoull(start, &rest, 10);
      const bool inRange = errno != ERANGE && mark.generation <= kGenerationBound;
      if (rest == start || (*rest != 0 && *rest != ' ') || !readMarkWords(rest, mark))
         return true;
      const bool plain = std::all_of(start, static_cast<const char*>(rest), [](char c) { return c >= '0' && c <= '9'; });
      if (!plain || !inRange)
         mark.generation = 1;
      if (mark.generation == 0)
         return true;
      marks[line.substr(0, equals)] = mark;
      uint64_t seen = lastGeneration.load();
      while (seen < mark.generation && !lastGeneration.compare_exchange_weak(seen, mark.generation)) {
      }
      return true;
   });
   return MarksFile::eRead;
}

// Under localChangesLock. The marks of the file: those held in its place, else its own.
LocalChanges readLocalChanges(const LightweightString<wchar_t>& file)
{
   const std::string path = toUTF8(file).c_str();
   if (const auto held = heldLocalChanges.find(path); held != heldLocalChanges.end())
      return held->second;
   LocalChanges marks;
   if (readLocalChangesFile(file, marks) == MarksFile::eRefused)
      tellLocalChangesTrouble(path, "cannot be read", RepositorySyncer::MarksTrouble::eUnreadable);
   return marks;
}

// Under localChangesLock. Moves a file (or a link) that cannot be read out of the way, to a
// name beside it that no earlier one took, so that it is never written over; anything else
// in its place stays. True when its name is free.
bool keepLocalChangesAside(const LightweightString<wchar_t>& file)
{
   const std::string path = toUTF8(file).c_str();
   struct stat status;
   if (::lstat(path.c_str(), &status) != 0)
      return errno == ENOENT;
   if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
      Log("RepositorySyncer : '%s' is no file of marks and is left as it is\n", path.c_str());
      return false;
   }
   for (unsigned n = 1; n <= 1000; ++n) {
      const std::string aside = path + ".unreadable-" + std::to_string(n);
      if (::lstat(aside.c_str(), &status) == 0 || errno != ENOENT)
         continue;
      if (std::rename(path.c_str(), aside.c_str()) != 0)
         break;
      Log("RepositorySyncer : '%s' cannot be read; kept as '%s'\n", path.c_str(), aside.c_str());
      return true;
   }
   Log("RepositorySyncer : '%s' cannot be read and could not be kept aside\n", path.c_str());
   return false;
}

bool writeLocalChanges(const LightweightString<wchar_t>& file, const LocalChanges& marks)
{
   if (marks.empty() && !OS()->fileMgr()->fileExists(file))
      return true;
   std::string text;
   for (const auto& [cookie, mark] : marks)
      text += cookie + "=" + std::to_string(mark.generation) + markWords(mark) + "\n";
   if (saveFile(file, text.data(), unsigned(text.size())))
      return true;
   Log("RepositorySyncer : the marks of changes in '%s' could not be kept\n", toUTF8(file).c_str());
   return false;
}

// Under localChangesLock. Keeps the marks as the file's (found in that state when they were
// read); what it cannot keep is held in its place, and the person told.
void keepLocalChanges(const LightweightString<wchar_t>& file, MarksFile state, const LocalChanges& marks)
{
   const std::string path = toUTF8(file).c_str();
   if (state == MarksFile::eRefused) {
      if (!keepLocalChangesAside(file)) {
         heldLocalChanges[path] = marks;
         tellLocalChangesTrouble(path, "cannot be read and are kept only until the program ends",
                                 RepositorySyncer::MarksTrouble::eUnwritable);
         return;
      }
      tellLocalChangesTrouble(path, "could not be read (the file is kept aside)", RepositorySyncer::MarksTrouble::eUnreadable);
   }
   if (writeLocalChanges(file, marks)) {
      heldLocalChanges.erase(path);
      toldLocalChanges.erase(path);
      return;
   }
   heldLocalChanges[path] = marks;
   tellLocalChangesTrouble(path, "cannot be written and are kept only until the program ends",
                           RepositorySyncer::MarksTrouble::eUnwritable);
}

// Changes the current project's mark of the cookie under the lock and keeps the result.
template <typename Change>
RepositorySyncer::LocalChange changeLocalMarkHeld(const Cookie& cookie, Change change)
{
   const LightweightString<wchar_t> project = Zb::CurrentProject::getFolder();
   // Only a project's own folder keeps them; none is made for them.
   if (project.empty() || !OS()->fileMgr()->fileExists(project))
      return {};
   const LightweightString<wchar_t> file = localChangesFile(project);
   std::lock_guard<std::mutex> hold(localChangesLock);
   LocalChanges marks;
   const MarksFile state = readLocalChangesFile(file, marks);
   if (const auto held = heldLocalChanges.find(toUTF8(file).c_str()); held != heldLocalChanges.end())
      marks = held->second;
   const std::string key = cookie.asString().c_str();
   const auto found = marks.find(key);
   const RepositorySyncer::LocalChange before = found == marks.end() ? RepositorySyncer::LocalChange() : found->second;
   const RepositorySyncer::LocalChange after = change(before);
   if (after.generation == before.generation && after.unsent == before.unsent && after.parts.whole == before.parts.whole &&
       after.parts.markers == before.parts.markers && after.parts.fields == before.parts.fields)
      return after;
   if (after.generation == 0)
      marks.erase(key);
   else
      marks[key] = after;
   keepLocalChanges(file, state, marks);
   return after;
}

template <typename Change>
RepositorySyncer::LocalChange changeLocalMark(const Cookie& cookie, Change change)
{
   const RepositorySyncer::LocalChange after = changeLocalMarkHeld(cookie, change);
   tellUntoldLocalChanges();
   return after;
}

// The current project's logs marked changed here (changed) or not.
Zb::Ptr<BinData> localLogs(bool changed)
{
   LocalChanges marks;
   {
      std::lock_guard<std::mutex> hold(localChangesLock);
      marks = readLocalChanges(localChangesFile(Zb::CurrentProject::getFolder()));
   }
   tellUntoldLocalChanges();
   Zb::Ptr<BinData> list(new BinData(Cookie()));
   // The project's log records: no edit is opened.
   for (const auto& [cookie, modTime] : EditManager::getLogRecords())
      if ((marks.count(cookie.asString().c_str()) != 0) == changed)
         list->addItem(cookie, 0);
   return list;
}

} // namespace

std::vector<RepositorySyncer::Repository> RepositorySyncer::getRepositories()
{
   std::vector<Repository> repositories;
   Zb::Ptr<JSON::Element> store;
   {
      std::lock_guard<std::mutex> guard(storeLock());
      store = JSON::parseFile(storePath(), StoredFile::eSetting);
   }
   const Zb::Ptr<JSON::Element> found = store && store->isObject() ? store->getObject("repositories") : nullptr;
   if (!found)
      return repositories;
   for (unsigned i = 0; i < found->getNumChildren(); ++i) {
      Repository repository;
      repository.name_ = fromUTF8(found->getName(int(i)));
      repository.location_ = getRepositoryLocation(repository.name_);
      const Zb::Ptr<JSON::Element> spaces = found->getArray(found->getName(int(i)).c_str());
      for (const Zb::Ptr<JSON::Element>& space : spaces ? spaces->getChildren() : JSON::Element::Children())
         repository.serverSpaces_.push_back(fromJSON(*space));
      if (!repository.location_.empty())
         repositories.push_back(repository);
   }
   return repositories;
}

std::vector<ServerSpace> RepositorySyncer::getServerSpaces(const LightweightString<wchar_t>& name)
{
   for (const Repository& repository : getRepositories())
      if (repository.name_ == name)
         return repository.serverSpaces_;
   return {};
}

ServerSpace RepositorySyncer::getServerSpaceDetails(const LightweightString<wchar_t>& name,
                                                    const LightweightString<wchar_t>& serverID)
{
   for (const ServerSpace& space : getServerSpaces(name))
      if (space.serverID_ == serverID)
         return space;
   return ServerSpace();
}

bool RepositorySyncer::setServerSpaceDetails(const LightweightString<wchar_t>& name, const ServerSpace& space)
{
   if (getServerSpaceLocation(name, space.serverID_).empty())
      return false;
   {
      std::lock_guard<std::mutex> guard(storeLock());
      nlohmann::json store = loadStore();
      nlohmann::json& spaces = objectMember(store, "repositories")[utf8(name)];
      if (!spaces.is_array())
         spaces = nlohmann::json::array();
      bool replaced = false;
      for (nlohmann::json& stored : spaces)
         if (member(stored, "server_id") == utf8(space.serverID_)) {
            stored = toJSON(space);
            replaced = true;
         }
      if (!replaced)
         spaces.push_back(toJSON(space));
      if (!saveStore(store))
         return false;
   }
   ProjectSpacesManager::issueEvent(ProjectSpacesManager::eServerSpacesChanged);
   return true;
}

bool RepositorySyncer::removeServerSpace(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID)
{
   {
      std::lock_guard<std::mutex> guard(storeLock());
      nlohmann::json store = loadStore();
      const auto repositories = store.find("repositories");
      if (repositories == store.end() || !repositories->is_object())
         return false;
      const auto spaces = repositories->find(utf8(name));
      if (spaces == repositories->end() || !spaces->is_array())
         return false;
      const size_t before = spaces->size();
      for (auto it = spaces->begin(); it != spaces->end();)
         it = member(*it, "server_id") == utf8(serverID) ? spaces->erase(it) : it + 1;
      if (spaces->size() == before || !saveStore(store))
         return false;
   }
   ProjectSpacesManager::issueEvent(ProjectSpacesManager::eServerSpacesChanged);
   return true;
}

ServerSpace RepositorySyncer::createServerSpace(iRemoteProjectSpace* component, const ServerSpace& space, int* refusal)
{
   ServerSpace created = space;
   created.serverID_ = {};
   int why = iMediaFileRepository::eLogInUnreachable;
   const auto result = [&created, &why, refusal] {
      if (refusal)
         *refusal = created.serverID_.empty() ? why : iMediaFileRepository::eLogInSuccess;
      return created;
   };
   iMediaFileRepository* repository = repositoryOf(component);
   if (!repository || space.addresses_.empty())
      return result();
   iHTTPServer::ConnectionRequest request;
   request.host = space.addresses_.front().host_;
   request.port = space.addresses_.front().port_;
   const iMediaFileRepository::Description answer = repository->canConnect(request);
   if (answer.serverID_.empty() && answer.refusal_ != iMediaFileRepository::eLogInSuccess)
      why = answer.refusal_;
   const LightweightString<wchar_t> name = repository->getDescription().name_;
   if (answer.serverID_.empty() || getServerSpaceLocation(name, answer.serverID_).empty())
      return result();
   created.serverID_ = answer.serverID_;
   // The folder that holds the users' folders (the guest's among them).
   created.folder_ = getServerSpaceLocation(name, created.serverID_) + L"Users" + separator();
   if (!setServerSpaceDetails(name, created))
      created.serverID_ = {};
   return result();
}

bool RepositorySyncer::saveUserDetails(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID,
                                       const Credentials& credentials)
{
   ServerSpace space = getServerSpaceDetails(name, serverID);
   if (space.serverID_.empty())
      return false;
   ServerSpace::User user;
   user.credentials_ = credentials;
   auto same = [&credentials](const ServerSpace::User& u) { return u.credentials_.getUserName() == credentials.getUserName(); };
   const auto found = std::find_if(space.users_.begin(), space.users_.end(), same);
   if (found != space.users_.end())
      *found = user;
   else
      space.users_.push_back(user);
   return setServerSpaceDetails(name, space);
}

bool RepositorySyncer::forgetPasswords(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID)
{
   ServerSpace space = getServerSpaceDetails(name, serverID);
   bool kept = false;
   for (ServerSpace::User& user : space.users_)
      if (!user.credentials_.getPassword().empty()) {
         user.credentials_ = Credentials(user.credentials_.getUserName(), LightweightString<wchar_t>());
         kept = true;
      }
   return !kept || setServerSpaceDetails(name, space);
}

LightweightString<wchar_t> RepositorySyncer::getRepositoryNameFromProjectSpace(const LightweightString<wchar_t>& path)
{
   const std::vector<LightweightString<wchar_t>> parts = folderParts(path);
   return parts.empty() ? LightweightString<wchar_t>() : parts[0];
}

LightweightString<wchar_t> RepositorySyncer::getServerIDFromProjectSpace(const LightweightString<wchar_t>& path)
{
   const std::vector<LightweightString<wchar_t>> parts = folderParts(path);
   return parts.size() < 2 ? LightweightString<wchar_t>() : parts[1];
}

LightweightString<wchar_t> RepositorySyncer::getUserFromProjectSpace(const LightweightString<wchar_t>& path)
{
   const std::vector<LightweightString<wchar_t>> parts = folderParts(path);
   return parts.size() < 4 || parts[2] != L"Users" ? LightweightString<wchar_t>() : parts[3];
}

LightweightString<wchar_t> RepositorySyncer::getLocalProjectsLocation(iRemoteProjectSpace* space)
{
   iMediaFileRepository* repository = repositoryOf(space);
   if (!repository)
      return {};
   const iMediaFileRepository::Description description = repository->getDescription();
   const LightweightString<wchar_t> user = description.connection_.credentials.getUserName();
   return getLocalProjectsLocation(description.name_, description.serverID_,
                                   user.empty() ? ProjectSpacesManager::getRepoGuestUser() : user);
}

namespace {

LightweightString<wchar_t> projectMetadataFile(const LightweightString<wchar_t>& location, const Cookie& project)
{
   if (location.empty() || project.isNull() || project.kind() == Cookie::eInvalid)
      return {};
   // Beside the projects, so that it outlives a project's folder removed from the lobby.
   const LightweightString<wchar_t> folder = location.endsWith(separator().c_str(), true) ? location : location + separator();
   return folder + L"RepositoryMetadata" + separator() + project.asWString() + L".txt";
}

} // namespace

Zb::OwnedAttribValuePairs RepositorySyncer::getProjectMetadata(const LightweightString<wchar_t>& location, const Cookie& project)
{
   Zb::OwnedAttribValuePairs pairs;
   const LightweightString<wchar_t> file = projectMetadataFile(location, project);
   const Zb::Ptr<iMemHolder> bytes = file.empty() ? Zb::Ptr<iMemHolder>() : loadFile(file);
   if (!bytes)
      return pairs;
   const LightweightString<char> text(static_cast<const char*>(bytes->getBuffer()), unsigned(bytes->getUsed()));
   *pairs = *Zb::AttribValuePair::vecFromString(text, '=', '\n');
   return pairs;
}

std::vector<std::pair<LightweightString<char>, Cookie>> RepositorySyncer::getProjectServerIDs(const LightweightString<wchar_t>& location)
{
   std::vector<std::pair<LightweightString<char>, Cookie>> found;
   const LightweightString<wchar_t> metadata = projectMetadataFile(location, Cookie(Cookie::eProject, 0));
   if (metadata.empty())
      return found;
   std::vector<iFileManager::DirectoryItem> files;
   OS()->fileMgr()->getDirectoryContents(getPath(metadata) + L"*.txt", files, true, false);
   for (const iFileManager::DirectoryItem& file : files) {
      const std::string name = toUTF8(file.name).c_str();
      const Cookie project(LightweightString<char>(name.substr(0, name.size() - 4).c_str()));
      if (project.isNull() || project.kind() == Cookie::eInvalid ||
          EditManager::getProjectSummary(project, location).cookie_.isNull())
         continue;
      const LightweightString<char> id = Zb::AttribValuePair::getValue("id", getProjectMetadata(location, project));
      if (!id.empty())
         found.emplace_back(id, project);
   }
   return found;
}

bool RepositorySyncer::saveProjectMetadata(iRemoteProjectSpace* space, const Zb::ProjectSummary& summary)
{
   const LightweightString<wchar_t> file = projectMetadataFile(getLocalProjectsLocation(space), summary.cookie_);
   if (file.empty() || !makeFolders(getPath(file)))
      return false;
   LightweightString<char> text;
   for (const Zb::AttribValuePair& pair : *summary.attributes_)
      text = text + pair.getName() + "=" + pair.getValue() + "\n";
   return saveFile(file, text.c_str(), unsigned(text.size()));
}

bool RepositorySyncer::updateProjectSpace(iRemoteProjectSpace* space, bool, const LoggerHandle&)
{
   const LightweightString<wchar_t> folder = getLocalProjectsLocation(space);
   if (folder.empty() || !makeFolders(folder))
      return false;
   // The server's projects the user's folder lacks get their place in it, with the server's
   // id kept beside them; those already there stay as the user left them. A project made
   // here keeps the id the server gave it, while the server may list it under another
   // cookie: that id, not the cookie, says it is there.
   const std::vector<std::pair<LightweightString<char>, Cookie>> kept = getProjectServerIDs(folder);
   for (const Zb::Ptr<Zb::ProjectSummary>& listed : space->getProjects(LightweightString<wchar_t>())) {
      if (!listed || listed->cookie_.kind() != Cookie::eProject || listed->cookie_ == EditManager::lobbyCookie())
         continue;
      Zb::ProjectSummary summary = *listed;
      const LightweightString<char> id = Zb::AttribValuePair::getValue("id", summary.attributes_);
      if (!id.empty() && id[0] != '-' && std::any_of(kept.begin(), kept.end(), [&](const auto& project) {
             return project.first == id && project.second != summary.cookie_;
          }))
         continue;
      if (EditManager::getProjectSummary(summary.cookie_, folder).cookie_.isNull()) {
         const bool undated = summary.created_ == 0;
         if (!EditManager::createProject(summary, folder)) {
            Log("RepositorySyncer::updateProjectSpace() : the project '%s' (%s) could not be made in '%s'\n",
                toUTF8(summary.name_).c_str(), summary.cookie_.asString().c_str(), toUTF8(folder).c_str());
            continue;
         }
         // A project the server gives no birth date has none here either: the day its copy
         // was made is not the day it was made.
         if (undated) {
            summary.created_ = 0;
            EditManager::updateProject(summary, folder);
         }
      }
      saveProjectMetadata(space, summary);
   }
   return true;
}

void RepositorySyncer::updateLastSyncTime()
{
   const LightweightString<wchar_t> project = Zb::CurrentProject::getFolder();
   // Only a project's own folder keeps it; none is made for it.
   if (project.empty() || !OS()->fileMgr()->fileExists(project))
      return;
   std::lock_guard<std::mutex> hold(lastSyncLock);
   // The time alone keeps no synchronisation: only a full one makes it trusted.
   writeKeptSync(project, readKeptSync(lastSyncFile(project)).trusted);
}

void RepositorySyncer::updateLastFullSyncTime()
{
   const LightweightString<wchar_t> project = Zb::CurrentProject::getFolder();
   if (project.empty() || !OS()->fileMgr()->fileExists(project))
      return;
   std::lock_guard<std::mutex> hold(lastSyncLock);
   writeKeptSync(project, true);
}

void RepositorySyncer::clearLastSyncTime()
{
   const LightweightString<wchar_t> file = lastSyncFile(Zb::CurrentProject::getFolder());
   std::lock_guard<std::mutex> hold(lastSyncLock);
   // Whatever the name holds (a link included, never what it points to) goes.
   if (!file.empty())
      ::unlink(toUTF8(file).c_str());
}

int64_t RepositorySyncer::getLastSyncTime()
{
   const LightweightString<wchar_t> file = lastSyncFile(Zb::CurrentProject::getFolder());
   std::lock_guard<std::mutex> hold(lastSyncLock);
   const KeptSync kept = readKeptSync(file);
   return kept.trusted ? kept.time : 0;
}

namespace {

// What the project took of each server record, and what the person was shown: files of the
// project's folder, each under its own lock, read bounded and never through a link, written
// whole. Only a project's own folder keeps them; none is made for them.
std::mutex serverVersionsLock;
std::mutex seenItemsLock;

LightweightString<wchar_t> keptFile(const wchar_t* name)
{
   const LightweightString<wchar_t> project = Zb::CurrentProject::getFolder();
   return project.empty() || !OS()->fileMgr()->fileExists(project) ? LightweightString<wchar_t>() : project + name;
}

// The file's lines that are not empty; none when it is missing, a link, or cannot be read
// within its bound (which costs only what it kept).
std::vector<std::string> readKeptLines(const LightweightString<wchar_t>& file)
{
   std::vector<std::string> lines;
   struct stat status;
   if (file.empty() || ::lstat(toUTF8(file).c_str(), &status) != 0)
      return lines;
   if (S_ISLNK(status.st_mode)) {
      Log("RepositorySyncer : '%s' is a link and is not read\n", toUTF8(file).c_str());
      return lines;
   }
   const Zb::Ptr<iMemHolder> bytes = loadStoredFile(file, StoredFile::eMetadata);
   if (!bytes)
      return lines;
   forEachLine(std::string(static_cast<const char*>(bytes->getBuffer()), bytes->getUsed()), [&](const std::string& line) {
      if (!line.empty())
         lines.push_back(line);
      return true;
   });
   return lines;
}

bool writeKeptLines(const LightweightString<wchar_t>& file, const std::string& text)
{
   if (file.empty())
      return false;
   if (text.empty() && !OS()->fileMgr()->fileExists(file))
      return true;
   if (saveFile(file, text.data(), unsigned(text.size())))
      return true;
   Log("RepositorySyncer : '%s' could not be kept\n", toUTF8(file).c_str());
   return false;
}

bool isKeptText(const std::string& text)
{
   return text.find_first_of("\n\r") == std::string::npos;
}

} // namespace

RepositorySyncer::ServerVersions RepositorySyncer::getServerVersions()
{
   const LightweightString<wchar_t> file = keptFile(L"RepositoryVersions.txt");
   std::lock_guard<std::mutex> hold(serverVersionsLock);
   ServerVersions versions;
   for (const std::string& line : readKeptLines(file))
      if (const std::size_t equals = line.find('='); equals != std::string::npos && equals != 0)
         versions[line.substr(0, equals)] = line.substr(equals + 1);
   return versions;
}

bool RepositorySyncer::setServerVersions(const ServerVersions& versions)
{
   std::string text;
   for (const auto& [key, version] : versions)
      if (!key.empty() && key.find('=') == std::string::npos && isKeptText(key) && isKeptText(version))
         text += key + "=" + version + "\n";
   const LightweightString<wchar_t> file = keptFile(L"RepositoryVersions.txt");
   std::lock_guard<std::mutex> hold(serverVersionsLock);
   return writeKeptLines(file, text);
}

std::set<std::string> RepositorySyncer::getSeenItems()
{
   const LightweightString<wchar_t> file = keptFile(L"RepositorySeen.txt");
   std::lock_guard<std::mutex> hold(seenItemsLock);
   const std::vector<std::string> lines = readKeptLines(file);
   return std::set<std::string>(lines.begin(), lines.end());
}

bool RepositorySyncer::addSeenItems(const std::set<std::string>& keys)
{
   const LightweightString<wchar_t> file = keptFile(L"RepositorySeen.txt");
   std::lock_guard<std::mutex> hold(seenItemsLock);
   const std::vector<std::string> lines = readKeptLines(file);
   std::set<std::string> seen(lines.begin(), lines.end());
   const std::size_t before = seen.size();
   for (const std::string& key : keys)
      if (!key.empty() && isKeptText(key))
         seen.insert(key);
   if (seen.size() == before)
      return true;
   std::string text;
   for (const std::string& key : seen)
      text += key + "\n";
   return writeKeptLines(file, text);
}

RepositorySyncer::LocalChange RepositorySyncer::markLocalChange(const Cookie& cookie, bool unsent, const ChangedParts& parts)
{
   return changeLocalMark(cookie, [&](const LocalChange& mark) {
      LocalChange after{++lastGeneration, unsent || mark.unsent, parts};
      // What an earlier change of the same mark named stays named.
      if (mark.generation != 0) {
         after.parts.whole = parts.whole || mark.parts.whole;
         after.parts.markers = parts.markers || mark.parts.markers;
         after.parts.fields.insert(mark.parts.fields.begin(), mark.parts.fields.end());
         if (after.parts.whole) {
            after.parts.markers = false;
            after.parts.fields.clear();
         }
      }
      return after;
   });
}

RepositorySyncer::LocalChange RepositorySyncer::markLocalChange(const Cookie& cookie, bool unsent)
{
   return markLocalChange(cookie, unsent, ChangedParts());
}

void RepositorySyncer::markLocalChangeUnsent(const Cookie& cookie)
{
   changeLocalMark(cookie, [](const LocalChange& mark) {
      return LocalChange{mark.generation != 0 ? mark.generation : ++lastGeneration, true, mark.parts};
   });
}

RepositorySyncer::LocalChange RepositorySyncer::getLocalChange(const Cookie& cookie)
{
   LocalChanges marks;
   {
      std::lock_guard<std::mutex> hold(localChangesLock);
      marks = readLocalChanges(localChangesFile(Zb::CurrentProject::getFolder()));
   }
   tellUntoldLocalChanges();
   const auto found = marks.find(cookie.asString().c_str());
   return found == marks.end() ? LocalChange() : found->second;
}

void RepositorySyncer::setMarksTroubleHandler(MarksTroubleHandler handler)
{
   std::lock_guard<std::mutex> hold(localChangesLock);
   marksTroubleHandler = std::move(handler);
}

bool RepositorySyncer::settleLocalChange(const Cookie& cookie, uint64_t generation, bool whole)
{
   bool settled = false;
   changeLocalMark(cookie, [&](const LocalChange& mark) {
      settled = mark.generation != 0 && mark.generation == generation && (whole || !mark.unsent);
      return settled ? LocalChange() : mark;
   });
   return settled;
}

Zb::Ptr<BinData> RepositorySyncer::findUnsyncedLocalLogs()
{
   return localLogs(true);
}

Zb::Ptr<BinData> RepositorySyncer::findSyncedLocalLogs()
{
   return localLogs(false);
}

std::set<Cookie> RepositorySyncer::findUnsyncedLocalGroups()
{
   const int64_t since = getLastSyncTime();
   std::set<Cookie> changed;
   for (const Zb::Ptr<BinData>& bin : BinManager::instance()->getAllBins())
      if (bin->getModTime() != 0 && int64_t(bin->getModTime()) >= since)
         changed.insert(bin->getID());
   return changed;
}

iRemoteProjectSpace* RepositorySyncer::findRemoteProjectSpaceResource(const LightweightString<wchar_t>& name)
{
   std::vector<iRemoteProjectSpace*> spaces;
   findPluginResources<iRemoteProjectSpace>(spaces, 1000);
   for (iRemoteProjectSpace* space : spaces)
      if (iMediaFileRepository* repository = repositoryOf(space); repository && repository->getDescription().name_ == name)
         return space;
   return nullptr;
}

iRemoteProjectSpace* RepositorySyncer::getResourceForRemoteProjectSpace(const LightweightString<wchar_t>& folder)
{
   if (!ProjectSpacesManager::isRemoteProjectSpace(folder))
      return nullptr;
   const LightweightString<wchar_t> name = getRepositoryNameFromProjectSpace(folder);
   return name.empty() ? nullptr : findRemoteProjectSpaceResource(name);
}

namespace {

const char kHex[] = "0123456789abcdef";

std::string obscureKey()
{
   const std::string key = config_string(ImportExportSettings::kPasswordObscureKey).c_str();
   return key.empty() ? ImportExportSettings::kDefaultPasswordObscureKey : key;
}

// The project-space manager answers its remote-space look-ups through this library.
const bool finders = [] {
   ProjectSpacesManager::setRemoteSpaceFinders(&RepositorySyncer::getResourceForRemoteProjectSpace,
                                               &RepositorySyncer::findRemoteProjectSpaceResource);
   return true;
}();

} // namespace

LightweightString<char> RepositorySyncer::obscure(const LightweightString<char>& text)
{
   const std::string key = obscureKey();
   std::string out = "~";
   for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char byte = (unsigned char)(text[i]) ^ (unsigned char)(key[i % key.size()]);
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
   }
   return LightweightString<char>(out.c_str());
}

LightweightString<char> RepositorySyncer::deObscure(const LightweightString<char>& text)
{
   if (text.size() % 2 != 1 || text[0] != '~')
      return {};
   const std::string key = obscureKey();
   std::string out;
   for (size_t i = 1; i < text.size(); i += 2) {
      const char* high = std::strchr(kHex, text[i]);
      const char* low = std::strchr(kHex, text[i + 1]);
      if (!high || !low || text[i] == 0 || text[i + 1] == 0)
         return {};
      const unsigned char byte = (unsigned char)((high - kHex) << 4 | (low - kHex));
      out += char(byte ^ (unsigned char)(key[out.size() % key.size()]));
   }
   return LightweightString<char>(out.c_str());
}

LightweightString<char> RepositorySyncer::getStoredText(const LightweightString<char>& key)
{
   std::lock_guard<std::mutex> guard(storeLock());
   const nlohmann::json store = loadStore();
   const nlohmann::json texts = store.value("stored", nlohmann::json::object());
   return LightweightString<char>(member(texts, key.c_str()).c_str());
}

bool RepositorySyncer::setStoredText(const LightweightString<char>& key, const LightweightString<char>& text)
{
   std::lock_guard<std::mutex> guard(storeLock());
   nlohmann::json store = loadStore();
   nlohmann::json& texts = objectMember(store, "stored");
   if (!text.empty())
      texts[key.c_str()] = text.c_str();
   else if (texts.erase(key.c_str()) == 0)
      return true;
   return saveStore(store);
}

namespace {

LightweightString<char> autoMountKey(const char* what, const LightweightString<wchar_t>& name,
                                     const LightweightString<wchar_t>& serverID)
{
   return LightweightString<char>(what) + ":" + toUTF8(name) + ":" + toUTF8(serverID);
}

} // namespace

bool RepositorySyncer::hasAutoMountableMediaSpaces(const LightweightString<wchar_t>& name,
                                                   const LightweightString<wchar_t>& serverID)
{
   return getStoredText(autoMountKey("AutoMount", name, serverID)) != "0";
}

bool RepositorySyncer::hasAutoUnmountableMediaSpaces(const LightweightString<wchar_t>& name,
                                                     const LightweightString<wchar_t>& serverID)
{
   return getStoredText(autoMountKey("AutoUnmount", name, serverID)) != "0";
}

bool RepositorySyncer::setAutoMountMediaSpaces(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& serverID,
                                               bool mount, bool unmount)
{
   return setStoredText(autoMountKey("AutoMount", name, serverID), mount ? "1" : "0") &&
          setStoredText(autoMountKey("AutoUnmount", name, serverID), unmount ? "1" : "0");
}

void RepositorySyncer::recordOfflineDeletion(iRemoteProjectSpace*, const Cookie& cookie)
{
   Journal::record("RepositorySyncer::recordOfflineDeletion", {cookie.asString().c_str()});
}

void RepositorySyncer::recordOfflineDeletions(iRemoteProjectSpace* space, const std::vector<Cookie>& cookies)
{
   for (const Cookie& cookie : cookies)
      recordOfflineDeletion(space, cookie);
}
