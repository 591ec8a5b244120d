/*
 * Converts a project summary to one JSON object and back. The reader and the writer share their
 * key names, so a key changed in one must change in the other. The cookie, the unavailable flag,
 * the metadata lists and the attributes are not written; the reader takes the cookie from its
 * caller and leaves the others at their defaults.
 */
#include "outside/editing/ProjectSummaryFile.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/JSON.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace ProjectSummaryFile {

namespace {

std::string utf8(const LightweightString<wchar_t>& text)
{
   return toUTF8(text).c_str();
}

// A missing list gives an empty vector, and items that are not strings are skipped: ["a", 3, "b"]
// reads as a and b.
std::vector<LightweightString<wchar_t>> names(const JSON::Element& object, const char* key)
{
   std::vector<LightweightString<wchar_t>> out;
   const Zb::Ptr<JSON::Element> list = object.getArray(key);
   if (!list)
      return out;
   for (const Zb::Ptr<JSON::Element>& item : list->getChildren())
      if (item->getType() == JSON::Element::eString)
         out.push_back(item->asWString());
   return out;
}

nlohmann::json names(const std::vector<LightweightString<wchar_t>>& list)
{
   // Starts as an array because a default json value is null; an empty list is thus written as [].
   nlohmann::json out = nlohmann::json::array();
   for (const LightweightString<wchar_t>& name : list)
      out.push_back(utf8(name));
   return out;
}

} // namespace

int64_t now()
{
   return int64_t(OS()->fileMgr()->timeNow());
}

bool read(const LightweightString<wchar_t>& path, const Cookie& cookie, Zb::ProjectSummary& summary, uint32_t* databaseVersion)
{
   const Zb::Ptr<JSON::Element> object = JSON::parseFile(path, StoredFile::eMetadata);
   if (!object)
      return false;
   if (!object->isObject()) {
      Log("Stored file %s not read: not a project summary\n", toUTF8(path).c_str());
      return false;
   }
   // Assigned only once the file has proved to be an object, so a failed read leaves the caller's
   // summary as it was. The fresh value also clears whatever an earlier read left in it.
   summary = Zb::ProjectSummary(cookie);
   summary.name_ = object->getWString("name");
   summary.description_ = object->getWString("description");
   summary.note_ = object->getWString("note");
   summary.ownerName_ = object->getWString("owner");
   summary.lastUsed_ = object->getInt("last_used", 0);
   summary.created_ = object->getInt("created", 0);
   summary.readOnly_ = object->getBool("read_only", false);
   summary.public_ = object->getBool("public", false);
   summary.members_ = names(*object, "members");
   summary.editors_ = names(*object, "editors");
   // Clamped before narrowing: 5000000000 becomes 2147483647, where a bare cast would wrap to
   // 705032704.
   summary.viewScope_ = int32_t(std::clamp<int64_t>(object->getInt("view_scope", 0), INT32_MIN, INT32_MAX));
   summary.editScope_ = int32_t(std::clamp<int64_t>(object->getInt("edit_scope", 0), INT32_MIN, INT32_MAX));
   // Callers that don't need the version pass null. A missing version reads as 0, and so does a
   // negative one.
   if (databaseVersion)
      *databaseVersion = uint32_t(std::clamp<int64_t>(object->getInt("projdb", 0), 0, UINT32_MAX));
   return true;
}

bool write(const LightweightString<wchar_t>& path, const Zb::ProjectSummary& summary, uint32_t databaseVersion)
{
   nlohmann::json object = {{"name", utf8(summary.name_)},        {"description", utf8(summary.description_)},
                            {"note", utf8(summary.note_)},        {"owner", utf8(summary.ownerName_)},
                            {"created", summary.created_},        {"last_used", summary.lastUsed_},
                            {"read_only", summary.readOnly_},     {"public", summary.public_},
                            {"members", names(summary.members_)}, {"editors", names(summary.editors_)},
                            {"view_scope", summary.viewScope_},   {"edit_scope", summary.editScope_},
                            {"projdb", databaseVersion}};
   return EditingFiles::writeText(path, LightweightString<char>(object.dump(1).c_str()));
}

} // namespace ProjectSummaryFile
