#include "outside/editing/ProjectSummaryFile.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/StringConversion.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ProjectSummaryFile {

namespace {

LightweightString<wchar_t> wide(const std::string& text)
{
   return fromUTF8(LightweightString<char>(text.c_str()));
}

std::string utf8(const LightweightString<wchar_t>& text)
{
   return toUTF8(text).c_str();
}

std::vector<LightweightString<wchar_t>> names(const nlohmann::json& object, const char* key)
{
   std::vector<LightweightString<wchar_t>> out;
   const auto found = object.find(key);
   if (found != object.end() && found->is_array())
      for (const nlohmann::json& item : *found)
         if (item.is_string())
            out.push_back(wide(item.get<std::string>()));
   return out;
}

nlohmann::json names(const std::vector<LightweightString<wchar_t>>& list)
{
   nlohmann::json out = nlohmann::json::array();
   for (const LightweightString<wchar_t>& name : list)
      out.push_back(utf8(name));
   return out;
}

std::string text(const nlohmann::json& object, const char* key)
{
   const auto found = object.find(key);
   return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

template <class T>
T number(const nlohmann::json& object, const char* key, T fallback)
{
   const auto found = object.find(key);
   return found != object.end() && found->is_number() ? found->get<T>() : fallback;
}

bool flag(const nlohmann::json& object, const char* key)
{
   const auto found = object.find(key);
   return found != object.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

int64_t now()
{
   return int64_t(OS()->fileMgr()->timeNow());
}

bool parse(const std::string& content, const Cookie& cookie, Zb::ProjectSummary& summary, uint32_t* databaseVersion)
{
   const nlohmann::json object = nlohmann::json::parse(content, nullptr, false);
   if (!object.is_object())
      return false;
   summary = Zb::ProjectSummary(cookie);
   summary.name_ = wide(text(object, "name"));
   summary.description_ = wide(text(object, "description"));
   summary.note_ = wide(text(object, "note"));
   summary.ownerName_ = wide(text(object, "owner"));
   summary.lastUsed_ = number<int64_t>(object, "last_used", 0);
   summary.created_ = number<int64_t>(object, "created", 0);
   summary.readOnly_ = flag(object, "read_only");
   summary.public_ = flag(object, "public");
   summary.members_ = names(object, "members");
   summary.editors_ = names(object, "editors");
   summary.viewScope_ = number<int32_t>(object, "view_scope", 0);
   summary.editScope_ = number<int32_t>(object, "edit_scope", 0);
   if (databaseVersion)
      *databaseVersion = number<uint32_t>(object, "projdb", 0);
   return true;
}

bool read(const LightweightString<wchar_t>& path, const Cookie& cookie, Zb::ProjectSummary& summary, uint32_t* databaseVersion)
{
   std::ifstream in(utf8(path), std::ios::binary);
   if (!in)
      return false;
   std::stringstream content;
   content << in.rdbuf();
   return parse(content.str(), cookie, summary, databaseVersion);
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
