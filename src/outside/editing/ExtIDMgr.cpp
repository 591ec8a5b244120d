#include "outside/editing/ExtIDMgr.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditingFiles.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"

#include <map>
#include <utility>

namespace {

const wchar_t kFileName[] = L"ExternalIDs.json";

using Key = std::pair<Cookie, LightweightString<wchar_t>>; // cookie, provider

// The ids of one project, as read from its file.
struct Table
{
   CriticalSection lock;
   LightweightString<wchar_t> folder; // the project they belong to
   std::map<Key, LightweightString<wchar_t>> ids;
   uint64_t revision = 1;
};

Table& table()
{
   static Table* const instance = new Table;
   return *instance;
}

// Makes the table that of the current project. Called with the table's lock held.
void refresh(Table& t)
{
   const LightweightString<wchar_t> folder = Zb::CurrentProject::getFolder();
   if (folder == t.folder)
      return;
   t.folder = folder;
   t.ids.clear();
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
         t.ids[Key(cookie, provider)] = id;
   }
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

} // namespace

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
   for (const auto& [key, value] : t.ids)
      if (key.second == provider && value == id)
         return key.first;
   return Cookie();
}

bool ExtIDMgr::associate(const Cookie& cookie, const LightweightString<wchar_t>& provider,
                         const LightweightString<wchar_t>& id)
{
   if (cookie.isNull())
      return false;
   Table& t = table();
   CriticalSectionScope hold(t.lock);
   refresh(t);
   std::map<Key, LightweightString<wchar_t>> before = t.ids;
   // One local item per provider id: another cookie's claim on id goes.
   for (auto it = t.ids.begin(); it != t.ids.end();) {
      if (!id.empty() && it->first.second == provider && it->second == id && it->first.first != cookie)
         it = t.ids.erase(it);
      else
         ++it;
   }
   if (id.empty())
      t.ids.erase(Key(cookie, provider));
   else
      t.ids[Key(cookie, provider)] = id;
   ++t.revision;
   if (store(t))
      return true;
   t.ids.swap(before);
   return false;
}

void ExtIDMgr::removeItem(const Cookie& cookie)
{
   Table& t = table();
   CriticalSectionScope hold(t.lock);
   refresh(t);
   const std::map<Key, LightweightString<wchar_t>> before = t.ids;
   std::erase_if(t.ids, [&cookie](const auto& entry) { return entry.first.first == cookie; });
   if (t.ids.size() == before.size())
      return;
   ++t.revision; // indexes of the ids are built again
   if (!store(t))
      t.ids = before;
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
