/*
 * Keeps tutorials in memory, grouped by category, in step with a folder of JSON files. Reading
 * runs from storeFiles through loadStoredFile to fromText, which either yields a whole tutorial or
 * logs why the file was skipped. Writing runs from toText to saveFile. Creating, saving and
 * deleting deal with the file first, then change categories_, and announce last, so a listener
 * that queries the store already sees the new state. nextId_ is the first number the next creation
 * tries; load moves it past every numbered file it finds.
 */
#include "outside/tutorials/TutorialsManager.h"

#include "OS/iOperatingSystem.h"
#include "OS/iFileManager.h"
#include "OS/iShell.h"
#include "misc/PathsLite.h"
#include "outside/utility/FileData.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>

namespace {

using json = nlohmann::json;

// A member that is present but of the wrong type makes the whole file unreadable.
struct BadFile
{
   // Only the pointer is kept, so it must outlive the throw; the readers are given string literals
   // as names.
   const char* what;
};

// An explicit JSON null counts as absent, so both get the caller's default instead of a BadFile.
// The result points into the parsed document and is valid only while that document lives.
const json* member(const json& object, const char* name)
{
   const auto it = object.find(name);
   return it == object.end() || it->is_null() ? nullptr : &*it;
}

LightweightString<char> readNarrow(const json& object, const char* name)
{
   const json* value = member(object, name);
   if (!value)
      return {};
   if (!value->is_string())
      throw BadFile{name};
   return LightweightString<char>(value->get_ref<const std::string&>().c_str());
}

LightweightString<wchar_t> readText(const json& object, const char* name)
{
   return fromUTF8(readNarrow(object, name));
}

// A finite number, or `unset` for one that is not finite; a non-number is a bad file.
double readNumber(const json& object, const char* name, double unset)
{
   const json* value = member(object, name);
   if (!value)
      return unset;
   if (!value->is_number())
      throw BadFile{name};
   const double d = value->get<double>();
   return std::isfinite(d) ? d : unset;
}

// The parser holds non-negative integers as unsigned and negative ones as signed, so each kind is
// range-checked in its own 64-bit type before the cast. For uint32_t, 4294967296 fails the first
// check and -1 the second; 4.0 is a floating-point value and is refused earlier. The limits are
// themselves cast to int64_t, so Int must be no wider than 32 bits unsigned or 64 bits signed.
template <class Int>
Int readInteger(const json& object, const char* name, Int defaultValue)
{
   const json* value = member(object, name);
   if (!value)
      return defaultValue;
   if (!value->is_number_integer())
      throw BadFile{name};
   if (value->is_number_unsigned()) {
      const auto u = value->get<uint64_t>();
      if (u > uint64_t(std::numeric_limits<Int>::max()))
         throw BadFile{name};
      return Int(u);
   }
   const auto i = value->get<int64_t>();
   if (i < int64_t(std::numeric_limits<Int>::min()) || i > int64_t(std::numeric_limits<Int>::max()))
      throw BadFile{name};
   return Int(i);
}

// A member of one structured type (an object or an array); an empty one when absent.
const json& readStructured(const json& object, const char* name, json::value_t type)
{
   static const json emptyObject = json::object();
   static const json emptyArray = json::array();
   const json* value = member(object, name);
   if (!value)
      return type == json::value_t::object ? emptyObject : emptyArray;
   if (value->type() != type)
      throw BadFile{name};
   return *value;
}

const json& readObject(const json& object, const char* name)
{
   return readStructured(object, name, json::value_t::object);
}

const json& readArray(const json& object, const char* name)
{
   return readStructured(object, name, json::value_t::array);
}

XY<double> readXY(const json& object, const char* x, const char* y, double unset)
{
   const double vx = readNumber(object, x, unset);
   const double vy = readNumber(object, y, unset);
   // A position is one value: half of it unset leaves it all unset.
   if (vx == unset || vy == unset)
      return XY<double>(unset, unset);
   return XY<double>(vx, vy);
}

std::string utf8(const LightweightString<wchar_t>& text)
{
   return std::string(toUTF8(text).c_str());
}

// The largest id: nine digits.
constexpr unsigned kLastId = 999999999;

// Digits alone leave no room for a separator or a dot in the path built from the id. Nine of them
// at most keep the value within an unsigned, even after load adds 1. Leading zeros pass, and ids
// are compared as text elsewhere, so "07" and "7" are different ids.
bool isStoreId(const LightweightString<wchar_t>& id)
{
   if (id.empty() || id.size() > 9)
      return false;
   for (unsigned i = 0; i < id.size(); ++i)
      if (id[i] < L'0' || id[i] > L'9')
         return false;
   return true;
}

} // namespace

TutorialsManager& TutorialsManager::instance()
{
   static TutorialsManager* manager = new TutorialsManager; // lives as long as the process
   return *manager;
}

TutorialsManager::TutorialsManager()
{
   // The first call of instance() therefore reads the whole folder, before anyone can have
   // subscribed to notifier_. load must not call instance() itself, as the static there is still
   // being initialised.
   load();
}

LightweightString<wchar_t> TutorialsManager::getLocation()
{
   return Zb::PathsLite::getUserDataPath() + L"Tutorials" + LightweightString<wchar_t>(1, OS()->fileMgr()->getPathSeparator());
}

LightweightString<wchar_t> TutorialsManager::pathOf(const LightweightString<wchar_t>& id)
{
   return joinPaths(getLocation(), id + L".json");
}

// The inverse of announce, which prints the code in decimal as the message name. These three texts
// must follow the eNotice values: a renumbered code would otherwise come back as 0.
int TutorialsManager::noticeCode(const NotifyMsg& msg)
{
   const LightweightString<char> name = msg.getMessageName();
   if (name == "10")
      return kAdded;
   if (name == "11")
      return kChanged;
   if (name == "12")
      return kDeleted;
   return 0;
}

// The code travels twice: as the type, for listeners of one kind of notice, and as the name, "10"
// for kAdded, for noticeCode to read back.
void TutorialsManager::announce(const Zb::Ptr<Tutorial>& tutorial, int code)
{
   char name[8];
   snprintf(name, sizeof name, "%d", code);
   notifier_.issueNotification(NotifyMsg(LightweightString<char>(name), Zb::Ptr<iObject>(tutorial)), code);
}

// Starting again from 1 lets load derive nextId_ from the files present now. Tutorials that
// callers still hold stay alive, but they are no longer the store's objects, even where the id is
// the same.
void TutorialsManager::reload()
{
   categories_.clear();
   nextId_ = 1;
   load();
}

std::vector<std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>>
TutorialsManager::storeFiles(const LightweightString<wchar_t>& folder)
{
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(joinPaths(folder, L"*.json"), items, true, false);
   // Sorted by value, 9.json comes before 10.json, which a text sort would reverse. This order
   // becomes the order within each category. Names that do not begin with a number count as 0 here
   // and are dropped below.
   std::sort(items.begin(), items.end(),
             [](const auto& a, const auto& b) { return wcstoul(a.name.c_str(), nullptr, 10) < wcstoul(b.name.c_str(), nullptr, 10); });
   std::vector<std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>> files;
   for (const auto& item : items) {
      // Five is the length of ".json", which the search pattern requires: "12.json" gives "12".
      const LightweightString<wchar_t> id = item.name.substr(0, item.name.size() - 5);
      // Only the store's own names: the id is a number, so it never reaches outside the folder.
      if (isStoreId(id))
         files.emplace_back(id, item.name);
   }
   return files;
}

void TutorialsManager::load()
{
   for (const auto& [id, name] : storeFiles(getLocation())) {
      // Done before the file is read, so a file that turns out unreadable still keeps its number:
      // a broken 7.json moves nextId_ to 8. After 999999999 the value passes the last id, and
      // createTutorial wraps it to 1.
      nextId_ = std::max<unsigned>(nextId_, unsigned(wcstoul(id.c_str(), nullptr, 10)) + 1);
      const LightweightString<wchar_t> path = pathOf(id);
      const Zb::Ptr<iMemHolder> data = loadStoredFile(path, uint64_t(kMaxFileBytes));
      if (!data)
         continue;
      const Zb::Ptr<Tutorial> tutorial =
         fromText(static_cast<const char*>(data->getBuffer()), data->getUsed(), id, path);
      if (tutorial)
         categories_[tutorial->category_].push_back(tutorial);
   }
}

LightweightString<wchar_t> TutorialsManager::getInstalledLocation()
{
   return OS()->shell()->getFolderLocation(iShell::eResources) + L"Tutorials" +
          LightweightString<wchar_t>(1, OS()->fileMgr()->getPathSeparator());
}

unsigned TutorialsManager::install(const LightweightString<wchar_t>& folder)
{
   // Tested once, before the loop, because the loop itself creates this folder.
   if (OS()->fileMgr()->fileExists(getLocation()))
      return 0;
   unsigned installed = 0;
   for (const auto& [id, name] : storeFiles(folder)) {
      const LightweightString<wchar_t> from = joinPaths(folder, name);
      const Zb::Ptr<iMemHolder> data = loadStoredFile(from, uint64_t(kMaxFileBytes));
      const char* text = data ? static_cast<const char*>(data->getBuffer()) : nullptr;
      // The parsed tutorial is thrown away: fromText serves only as a check, and the original
      // bytes are what gets copied.
      if (!data || !fromText(text, data->getUsed(), id, from))
         continue;
      // Made only once a file has passed the check. If none does, the folder stays absent and a
      // later call can try again.
      OS()->fileMgr()->createDirectory(getLocation());
      if (saveFile(pathOf(id), text, data->getUsed(), false))
         ++installed;
      else
         Log(L"Tutorial %ls could not be installed\n", from.c_str());
   }
   if (installed > 0)
      reload();
   return installed;
}

// The id is not written, since the file's name carries it. The member names must match those
// fromText reads; one that differs would be taken there as absent and quietly replaced by its
// default.
std::string TutorialsManager::toText(const Tutorial& tutorial)
{
   json root = json::object();
   root["name"] = utf8(tutorial.name_);
   root["category"] = utf8(tutorial.category_);
   root["description"] = utf8(tutorial.description_);
   json phases = json::array();
   for (const Zb::Ptr<Tutorial::Phase>& phase : tutorial.phases_) {
      if (!phase)
         continue;
      json p = json::object();
      p["duration"] = phase->duration;
      p["pointer"] = {{"x", phase->pointer.position.x},
                      {"y", phase->pointer.position.y},
                      {"target", utf8(phase->pointer.target)}};
      p["message"] = {{"text", utf8(phase->message.text)},
                      {"origin", phase->message.origin},
                      {"target", utf8(phase->message.target)},
                      {"relativity", phase->message.relativity}};
      p["action"] = {{"name", std::string(phase->action.name.c_str())}, {"modifiers", phase->action.modifiers}};
      phases.push_back(std::move(p));
   }
   root["phases"] = std::move(phases);
   json components = json::array();
   for (const Tutorial::UIComponent& c : tutorial.components_)
      components.push_back({{"name", std::string(c.name.c_str())},
                            {"x1", c.pos1.x},
                            {"y1", c.pos1.y},
                            {"x2", c.pos2.x},
                            {"y2", c.pos2.y},
                            {"width", c.size.x},
                            {"height", c.size.y}});
   root["components"] = std::move(components);
   // One tab per level. The replace handler puts a substitute character for malformed UTF-8, where
   // the default handler would throw. A number that is not finite is written as null, which
   // member() then treats as absent.
   return root.dump(1, '\t', false, json::error_handler_t::replace);
}

Zb::Ptr<Tutorial> TutorialsManager::fromText(const char* text, size_t length, const LightweightString<wchar_t>& id,
                                             const LightweightString<wchar_t>& source)
{
   if (length > kMaxFileBytes) {
      Log(L"Tutorial file %ls skipped: larger than 4 MiB\n", source.c_str());
      return {};
   }
   // With exceptions turned off, a syntax error gives a discarded value instead of a throw, so it
   // has to be tested before any member is read.
   const json root = json::parse(text, text + length, nullptr, false);
   if (root.is_discarded() || !root.is_object()) {
      Log(L"Tutorial file %ls skipped: not a JSON object\n", source.c_str());
      return {};
   }
   // A BadFile from any depth drops the partly built tutorial, so a caller gets a complete one or
   // null.
   try {
      Zb::Ptr<Tutorial> tutorial(new Tutorial(id, readText(root, "name")));
      tutorial->category_ = readText(root, "category");
      tutorial->description_ = readText(root, "description");
      const json& phases = readArray(root, "phases");
      // The same limit as in Tutorial::addPhase, which is bypassed below; here an excess refuses
      // the whole file rather than cutting the list short.
      if (phases.size() > kMaxPhases) {
         Log(L"Tutorial file %ls skipped: more than 65535 phases\n", source.c_str());
         return {};
      }
      tutorial->phases_.reserve(phases.size());
      for (const json& p : phases) {
         if (!p.is_object())
            throw BadFile{"phases"};
         Zb::Ptr<Tutorial::Phase> phase(new Tutorial::Phase);
         const double duration = readNumber(p, "duration", 0.0);
         const float d = float(duration);
         // Tested after narrowing, because a finite double such as 1e300 is too large for a float
         // and becomes infinity there.
         phase->duration = std::isfinite(d) && d > 0.0f ? d : 0.0f;
         const json& pointer = readObject(p, "pointer");
         // -1234 is the default of Tutorial::Pointer, so a file without a position reads as a
         // pointer that never had one.
         phase->pointer.position = readXY(pointer, "x", "y", -1234.0);
         phase->pointer.target = readText(pointer, "target");
         const json& message = readObject(p, "message");
         phase->message.text = readText(message, "text");
         phase->message.origin = readInteger<int32_t>(message, "origin", 0);
         phase->message.target = readText(message, "target");
         // The defaults here equal those of Tutorial::Message, 0 for origin and 4 for relativity,
         // and should change together with them.
         phase->message.relativity = readInteger<int32_t>(message, "relativity", 4);
         const json& action = readObject(p, "action");
         phase->action.name = readNarrow(action, "name");
         phase->action.modifiers = readInteger<uint32_t>(action, "modifiers", 0);
         tutorial->phases_.push_back(phase);
      }
      for (const json& c : readArray(root, "components")) {
         if (!c.is_object())
            throw BadFile{"components"};
         Tutorial::UIComponent component;
         component.name = readNarrow(c, "name");
         component.pos1 = readXY(c, "x1", "y1", 0.0);
         component.pos2 = readXY(c, "x2", "y2", 0.0);
         component.size = readXY(c, "width", "height", 0.0);
         tutorial->components_.push_back(component);
      }
      return tutorial;
   } catch (const BadFile& bad) {
      Log(L"Tutorial file %ls skipped: \"%s\" is of the wrong type\n", source.c_str(), bad.what);
      return {};
   }
}

// The list is a copy, so a caller can walk it while saving or deleting; the tutorials in it are
// the store's own. Using find keeps a query for an unknown category from adding an empty one.
std::vector<Zb::Ptr<Tutorial>> TutorialsManager::getCategoryContents(const LightweightString<wchar_t>& category) const
{
   const auto found = categories_.find(category);
   return found == categories_.end() ? std::vector<Zb::Ptr<Tutorial>>() : found->second;
}

// Hands out the stored object, not a copy: changing it changes the store without a file write or a
// notice. Work on a clone and pass that to save instead.
Zb::Ptr<Tutorial> TutorialsManager::getTutorial(const LightweightString<wchar_t>& id) const
{
   if (id.empty())
      return {};
   for (const auto& [category, tutorials] : categories_)
      for (const Zb::Ptr<Tutorial>& t : tutorials)
         if (t->getID() == id)
            return t;
   return {};
}

Zb::Ptr<Tutorial> TutorialsManager::createTutorial(const LightweightString<wchar_t>& name,
                                                   const LightweightString<wchar_t>& category)
{
   if (name.empty() || category.empty())
      return {};
   OS()->fileMgr()->createDirectory(getLocation());
   // Ids are numbers of up to nine digits: past the last one they start again from 1. A
   // number held by the store or by any file is passed over, and the file is made only where
   // none is, so no tutorial takes another's place.
   Zb::Ptr<Tutorial> tutorial;
   // Each turn uses up one number, so the bound lets every id be tried once before giving up.
   for (unsigned tries = 0; tries < kLastId && !tutorial; ++tries) {
      if (nextId_ == 0 || nextId_ > kLastId)
         nextId_ = 1;
      wchar_t id[16];
      swprintf(id, 16, L"%u", nextId_++);
      const LightweightString<wchar_t> path = pathOf(id);
      // Both tests are needed: the store may hold a tutorial whose file has gone, and the folder
      // may hold a file that load skipped.
      if (getTutorial(id) || OS()->fileMgr()->fileExists(path))
         continue;
      Zb::Ptr<Tutorial> made(new Tutorial(LightweightString<wchar_t>(id), name));
      made->category_ = category;
      const std::string text = toText(*made);
      // When the write fails and a file is now there, the number was taken after the test above,
      // and the loop moves on to the next. When no file is there, writing itself failed, and
      // further numbers would not help.
      if (saveFile(path, text.data(), unsigned(text.size()), false))
         tutorial = made;
      else if (!OS()->fileMgr()->fileExists(path)) {
         Log(L"Tutorial %ls could not be written\n", id);
         return {};
      }
   }
   if (!tutorial) {
      Log(L"Tutorial not made: every tutorial number is taken\n");
      return {};
   }
   categories_[category].push_back(tutorial);
   announce(tutorial, kAdded);
   return tutorial;
}

// Matches by id, not by pointer, so a clone removes the original it was made from. Categories left
// empty are erased too; erase returns the following entry, which keeps the loop's iterator valid.
void TutorialsManager::removeFromCategories(const Zb::Ptr<Tutorial>& tutorial)
{
   for (auto it = categories_.begin(); it != categories_.end();) {
      auto& list = it->second;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const Zb::Ptr<Tutorial>& t) { return t->getID() == tutorial->getID(); }),
                 list.end());
      it = list.empty() ? categories_.erase(it) : std::next(it);
   }
}

bool TutorialsManager::deleteTutorial(const Zb::Ptr<Tutorial>& tutorial)
{
   if (!tutorial || !getTutorial(tutorial->getID()))
      return false;
   // The argument may be a reference to an element of categories_, which removeFromCategories is
   // about to destroy. This second reference keeps the tutorial alive for the notice.
   const Zb::Ptr<Tutorial> keep(tutorial);
   OS()->fileMgr()->deleteFile(pathOf(keep->getID()));
   removeFromCategories(keep);
   announce(keep, kDeleted);
   return true;
}

Zb::Ptr<Tutorial> TutorialsManager::clone(const Zb::Ptr<Tutorial>& tutorial) const
{
   if (!tutorial)
      return {};
   Zb::Ptr<Tutorial> copy(new Tutorial(tutorial->getID(), tutorial->name_));
   copy->category_ = tutorial->category_;
   copy->description_ = tutorial->description_;
   copy->components_ = tutorial->components_;
   // Phases are held by pointer, so copying the vector would share them with the original; each is
   // copied into a new object. Null entries are left out, as toText does.
   for (const Zb::Ptr<Tutorial::Phase>& phase : tutorial->phases_)
      if (phase)
         copy->phases_.push_back(Zb::Ptr<Tutorial::Phase>(new Tutorial::Phase(*phase)));
   return copy;
}

bool TutorialsManager::save(const Zb::Ptr<Tutorial>& tutorial)
{
   // Only the form of the id is checked. An id the store does not hold at present is added, and
   // that too is announced as kChanged.
   if (!tutorial || !isStoreId(tutorial->getID()))
      return false;
   OS()->fileMgr()->createDirectory(getLocation());
   const std::string text = toText(*tutorial);
   if (!saveFile(pathOf(tutorial->getID()), text.data(), unsigned(text.size()))) {
      Log(L"Tutorial %ls could not be written\n", tutorial->getID().c_str());
      return false;
   }
   const Zb::Ptr<Tutorial> keep(tutorial);
   // Removal covers every category because category_ may have changed since the last save. The
   // tutorial then goes to the end of its list, even in an unchanged category, until a reload
   // sorts by number again. The caller's own object is now the stored one.
   removeFromCategories(keep);
   categories_[keep->category_].push_back(keep);
   announce(keep, kChanged);
   return true;
}
