#include "outside/editing/ExtIDMgr.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditingFiles.h"
#include "outside/editing/SaveCoalescing.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

const wchar_t kFileName[] = L"ExternalIDs.json";

using Key = std::pair<Cookie, LightweightString<wchar_t>>;      // cookie, provider
using IDKey = std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>; // provider, id

// The ids of one project, as read from its file.
struct Table
{
   CriticalSection lock;
   LightweightString<wchar_t> folder; // the project they belong to
   std::map<Key, LightweightString<wchar_t>> ids;
   // The cookies of each provider id, so that a look-up by id walks no table: a file written
   // by hand may give one id to several cookies.
   std::map<IDKey, std::set<Cookie>> cookies;
   uint64_t revision = 1;
   // Changes held back by a ProjDbModificationCoalescer, not yet in the file.
   bool unsaved = false;
};

Table& table()
{
   static Table* const instance = new Table;
   return *instance;
}

void put(Table& t, const Key& key, const LightweightString<wchar_t>& id)
{
   auto [entry, added] = t.ids.emplace(key, id);
   if (!added) {
      if (entry->second == id)
         return;
      const auto held = t.cookies.find(IDKey(key.second, entry->second));
      if (held != t.cookies.end() && held->second.erase(key.first) && held->second.empty())
         t.cookies.erase(held);
      entry->second = id;
   }
   t.cookies[IDKey(key.second, id)].insert(key.first);
}

// Removes the entry; its id, empty when there was none.
LightweightString<wchar_t> take(Table& t, const Key& key)
{
   const auto entry = t.ids.find(key);
   if (entry == t.ids.end())
      return LightweightString<wchar_t>();
   const LightweightString<wchar_t> id = entry->second;
   const auto held = t.cookies.find(IDKey(key.second, id));
   if (held != t.cookies.end() && held->second.erase(key.first) && held->second.empty())
      t.cookies.erase(held);
   t.ids.erase(entry);
   return id;
}

bool store(const Table& t)
{
   JSON::Builder builder;
   builder.startChild("");
   builder.startArray("entries");
   for (const auto& [key, id] : t.ids) {
      builder.startChild("");
      builder.add("cookie", key.first.asString());
      builder.add("provider", key.second);
      builder.add("id", id);
      builder.endChild();
   }
   builder.endArray();
   builder.endChild();
   return EditingFiles::writeText(t.folder + kFileName, toUTF8(builder.getOutput()));
}

// Writes changes held back. Called with the table's lock held.
void storeUnsaved(Table& t)
{
   if (t.unsaved && store(t))
      t.unsaved = false;
}

// Makes the table that of the current project. Called with the table's lock held.
void refresh(Table& t)
{
   const LightweightString<wchar_t> folder = Zb::CurrentProject::getFolder();
   if (folder == t.folder)
      return;
   storeUnsaved(t); // the project left keeps its ids
   t.unsaved = false;
   t.folder = folder;
   t.ids.clear();
   t.cookies.clear();
   ++t.revision;
   const LightweightString<wchar_t> path = folder + kFileName;
   if (!OS()->fileMgr()->fileExists(path))
      return;
   const Zb::Ptr<JSON::Element> root = JSON::parseFile(path, StoredFile::eMetadata);
   const Zb::Ptr<JSON::Element> entries = root ? root->getChild("entries") : Zb::Ptr<JSON::Element>();
   if (!entries)
      return;
   for (const Zb::Ptr<JSON::Element>& entry : entries->getChildren()) {
      const Cookie cookie(entry->getString("cookie"));
      const LightweightString<wchar_t> provider = entry->getWString("provider");
      const LightweightString<wchar_t> id = entry->getWString("id");
      if (!cookie.isNull() && !id.empty())
         put(t, Key(cookie, provider), id);
   }
}

// Stores the table after a change: later, when a coalescer of this thread holds saves back.
bool save(Table& t)
{
   if (SaveCoalescing::active()) {
      t.unsaved = true;
      return true;
   }
   if (!store(t))
      return false;
   t.unsaved = false;
   return true;
}

} // namespace

void SaveCoalescing::storeExternalIDs()
{
   Table& t = table();
   CriticalSectionScope hold(t.lock);
   storeUnsaved(t);
}

LightweightString<wchar_t> ExtIDMgr::getAssociatedID(const Cookie& cookie, const LightweightString<wchar_t>& provider)
{
   Table& t = table();
   CriticalSectionScope hold(t.lock);
   refresh(t);
   const auto found = t.ids.find(Key(cookie, provider));
   return found == t.ids.end() ? LightweightString<wchar_t>() : found->second;
}

Cookie ExtIDMgr::getAssociatedCookie(const LightweightString<wchar_t>& provider, const LightweightString<wchar_t>& id)
{
   if (id.empty())
      return Cookie();
   Table& t = table();
   CriticalSectionScope hold(t.lock);
   refresh(t);
   // The first in the table's order, which is the cookies'.
   const auto found = t.cookies.find(IDKey(provider, id));
   return found == t.cookies.end() || found->second.empty() ? Cookie() : *found->second.begin();
}

bool ExtIDMgr::associate(const Cookie& cookie, const LightweightString<wchar_t>& provider,
                         const LightweightString<wchar_t>& id)
{
   if (cookie.isNull())
      return false;
   Table& t = table();
   CriticalSectionScope hold(t.lock);
   refresh(t);
   // What the change replaces, put back when it cannot be stored.
   std::vector<std::pair<Key, LightweightString<wchar_t>>> before;
   const Key key(cookie, provider);
   if (const auto own = t.ids.find(key); own != t.ids.end())
      before.emplace_back(key, own->second);
   // One local item per provider id: another cookie's claim on id goes.
   if (!id.empty())
      if (const auto claims = t.cookies.find(IDKey(provider, id)); claims != t.cookies.end())
         for (const Cookie& other : std::set<Cookie>(claims->second))
            if (other != cookie)
               before.emplace_back(Key(other, provider), take(t, Key(other, provider)));
   if (id.empty())
      take(t, key);
   else
      put(t, key, id);
   ++t.revision;
   if (save(t))
      return true;
   take(t, key);
   for (const auto& [was, wasID] : before)
      put(t, was, wasID);
   return false;
}

void ExtIDMgr::removeItem(const Cookie& cookie)
{
   Table& t = table();
   CriticalSectionScope hold(t.lock);
   refresh(t);
   std::vector<std::pair<Key, LightweightString<wchar_t>>> before;
   for (auto entry = t.ids.lower_bound(Key(cookie, LightweightString<wchar_t>()));
        entry != t.ids.end() && entry->first.first == cookie; ++entry)
      before.emplace_back(*entry);
   if (before.empty())
      return;
   for (const auto& [key, id] : before)
      take(t, key);
   ++t.revision; // indexes of the ids are built again
   if (!save(t))
      for (const auto& [key, id] : before)
         put(t, key, id);
}

std::vector<std::pair<Cookie, LightweightString<wchar_t>>> ExtIDMgr::getAssociations(const LightweightString<wchar_t>& provider)
{
   Table& t = table();
   CriticalSectionScope hold(t.lock);
   refresh(t);
   std::vector<std::pair<Cookie, LightweightString<wchar_t>>> out;
   for (const auto& [key, id] : t.ids)
      if (key.second == provider)
         out.emplace_back(key.first, id);
   return out;
}

uint64_t ExtIDMgr::getRevision()
{
   Table& t = table();
   CriticalSectionScope hold(t.lock);
   refresh(t);
   return t.revision;
}

LightweightString<wchar_t> ExtIDMgr::makeProviderPrefix(const LightweightString<wchar_t>& provider)
{
   return provider + L":";
}

LightweightString<wchar_t> ExtIDMgr::makeExtID(const LightweightString<wchar_t>& provider, const LightweightString<wchar_t>& id)
{
   return makeProviderPrefix(provider) + id;
}
