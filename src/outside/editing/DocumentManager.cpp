/*
 * Keeps in memory, for each project folder, one table from cookie to document and one from cookie
 * to local path. The methods that touch them build a CurrentDocuments, which notes the current
 * folder, takes the one lock shared by all projects and holds it until the method returns. That
 * lock is not recursive, so a method must not call another of them while its CurrentDocuments is
 * alive.
 */
#include "outside/editing/DocumentManager.h"

#include "outside/editing/CurrentProject.h"
#include "outside/utility/Journal.h"

#include <map>
#include <mutex>

namespace {

struct Documents
{
   std::map<Cookie, Zb::Ptr<Document>> documents;
   // Kept apart from the documents, so a path can be stored for a cookie that has no document.
   std::map<Cookie, LightweightString<wchar_t>> local;
};

// Each project's documents apart, by the project's folder.
struct Projects
{
   std::mutex lock;
   std::map<LightweightString<wchar_t>, Documents> folders;
};

Projects& projects()
{
   static Projects* const instance = new Projects;
   return *instance;
}

// The current project's documents, with the lock that guards them held.
class CurrentDocuments
{
public:
   // Members are initialised in the order they are declared, so getFolder() has returned before
   // the lock is taken.
   CurrentDocuments() : folder_(Zb::CurrentProject::getFolder()), hold_(projects().lock) {}
   // The [] makes an empty table the first time a folder is seen, so even a lookup in a new
   // project has one to search.
   Documents* operator->() { return &projects().folders[folder_]; }

private:
   const LightweightString<wchar_t> folder_;
   std::lock_guard<std::mutex> hold_;
};

} // namespace

DocumentManager* DocumentManager::instance()
{
   // The initialiser of a local static runs once even when threads race here, which keeps the
   // journal to one record.
   static DocumentManager* const manager = [] {
      Journal::record("DocumentManager::instance");
      return new DocumentManager;
   }();
   return manager;
}

void DocumentManager::saveAll()
{
   Journal::record("DocumentManager::saveAll");
}

Zb::Ptr<Document> DocumentManager::getDocument(const Cookie& cookie)
{
   CurrentDocuments d;
   const auto found = d->documents.find(cookie);
   return found == d->documents.end() ? Zb::Ptr<Document>() : found->second;
}

void DocumentManager::addDocument(const Zb::Ptr<Document>& document)
{
   if (!document)
      return;
   CurrentDocuments d;
   d->documents[document->getCookie()] = document;
}

void DocumentManager::destroy(const Zb::Ptr<Document>& document, const LightweightString<char>& tag)
{
   if (!document)
      return;
   // Recorded even when the document is not in the project's table.
   Journal::record("DocumentManager::destroy", {document->getCookie().asString().c_str(), tag.c_str()});
   CurrentDocuments d;
   d->documents.erase(document->getCookie());
   d->local.erase(document->getCookie());
}

void DocumentManager::destroy(const Cookie& cookie, const LightweightString<char>& tag)
{
   // The lookup has released the lock by the time the other overload takes it; an unknown cookie
   // gives null, which that overload ignores.
   destroy(getDocument(cookie), tag);
}

std::vector<Zb::Ptr<Document>> DocumentManager::getDocuments()
{
   CurrentDocuments d;
   std::vector<Zb::Ptr<Document>> out;
   out.reserve(d->documents.size());
   for (const auto& entry : d->documents)
      out.push_back(entry.second);
   return out;
}

LightweightString<wchar_t> DocumentManager::getLocalLocation(const Cookie& cookie)
{
   CurrentDocuments d;
   const auto found = d->local.find(cookie);
   return found == d->local.end() ? LightweightString<wchar_t>() : found->second;
}

void DocumentManager::setLocalLocation(const Cookie& cookie, const LightweightString<wchar_t>& path)
{
   CurrentDocuments d;
   d->local[cookie] = path;
}
