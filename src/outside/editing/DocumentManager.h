#pragma once

#include <vector>

#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "Zb/Notifier.h"
#include "outside/editing/Document.h"

// The documents of the current project. Made once, recorded once
// ("DocumentManager::instance"); each saveAll is recorded. The documents themselves are kept
// in memory (safe from any thread), each project's apart: a project entered sees only the
// documents added while it was current. A notifier: the code that changes a document issues a
// notice of the general type with a ContainerManagerBase::Modification<Document>; listeners
// run on the issuing thread.
class EDITING_API DocumentManager : public GenericNotifier<NotifyMsg>
{
public:
   static DocumentManager* instance();

   // Recorded as "DocumentManager::saveAll".
   void saveAll();

   // The document of cookie; null when none.
   static Zb::Ptr<Document> getDocument(const Cookie& cookie);
   static void addDocument(const Zb::Ptr<Document>& document);
   static bool exists(const Cookie& cookie) { return bool(getDocument(cookie)); }
   // Takes the document out of the project (recorded "DocumentManager::destroy" with the
   // cookie's text and the tag of who destroyed it).
   static void destroy(const Zb::Ptr<Document>& document, const LightweightString<char>& tag);
   // The same for the document of cookie; nothing when there is none.
   static void destroy(const Cookie& cookie, const LightweightString<char>& tag);
   // Every document of the project, in cookie order.
   static std::vector<Zb::Ptr<Document>> getDocuments();
   // The copy of the document's file kept in the project; empty when none.
   static LightweightString<wchar_t> getLocalLocation(const Cookie& cookie);
   static void setLocalLocation(const Cookie& cookie, const LightweightString<wchar_t>& path);

   DocumentManager(const DocumentManager&) = delete;
   DocumentManager& operator=(const DocumentManager&) = delete;

private:
   DocumentManager() = default;
};
