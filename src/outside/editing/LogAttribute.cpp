#include "outside/editing/LogAttribute.h"

#include "outside/editing/EditingFiles.h"
#include "outside/utility/StringConversion.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

LogAttribute::LogAttribute(eType type) : type_(type)
{
}

LogAttribute::LogAttribute(eType type, const UIString& displayName, const LightweightString<char>& internalName)
   : type_(type), displayName_(displayName), internalName_(internalName)
{
}

LogAttribute::LogAttribute(const UIString& displayName, const LightweightString<char>& internalName, int32_t fieldType,
                           uint32_t flags, int32_t width, eType type)
   : type_(type), displayName_(displayName), internalName_(internalName), fieldType_(fieldType), flags_(flags), width_(width)
{
}

LogAttribute LogAttribute::makeCustom(const UIString& displayName, const LightweightString<char>& key, int32_t dataType,
                                      int32_t style, uint32_t access, int32_t kind)
{
   static std::mutex lock;
   static std::map<std::string, int32_t> types; // custom types start above the engine's own
   int32_t type = 0;
   {
      std::lock_guard<std::mutex> hold(lock);
      const auto inserted = types.emplace(key.c_str(), int32_t(10000 + types.size()));
      type = inserted.first->second;
   }
   LogAttribute attribute(displayName, key, dataType, access, 0, eType(type));
   attribute.style_ = style;
   attribute.kind_ = kind;
   return attribute;
}

std::vector<LogAttribute> LogAttribute::load(const LightweightString<wchar_t>& path)
{
   std::ifstream in(toUTF8(path).c_str(), std::ios::binary);
   if (!in)
      return {};
   return parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

namespace {

std::string text(const nlohmann::json& item, const char* key)
{
   const auto found = item.find(key);
   return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
}

LightweightString<wchar_t> wide(const std::string& utf8)
{
   return fromUTF8(LightweightString<char>(utf8.c_str()));
}

// A number of the file, or fallback when the key holds no number.
template <class T> T number(const nlohmann::json& item, const char* key, T fallback)
{
   const auto found = item.find(key);
   return found != item.end() && found->is_number() ? found->get<T>() : fallback;
}

} // namespace

std::vector<LogAttribute> LogAttribute::parse(const std::string& fileText)
{
   std::vector<LogAttribute> attributes;
   const nlohmann::json list = nlohmann::json::parse(fileText, nullptr, false);
   if (!list.is_array())
      return attributes;
   attributes.reserve(list.size());
   for (const nlohmann::json& item : list) {
      if (!item.is_object())
         continue;
      LogAttribute& attribute = attributes.emplace_back(
         UIString(wide(text(item, "name"))), LightweightString<char>(text(item, "internal").c_str()),
         number<int32_t>(item, "field", 0), number<uint32_t>(item, "flags", 0u), number<int32_t>(item, "width", 0),
         eType(number<int32_t>(item, "type", 0)));
      attribute.setApplicableTypes(number<uint32_t>(item, "logtypes", ~0u));
      attribute.setting_ = number<int32_t>(item, "setting", 0);
      const auto values = item.find("values");
      if (values == item.end() || !values->is_array())
         continue;
      attribute.allowedValues_.reserve(values->size());
      for (const nlohmann::json& value : *values)
         if (value.is_object())
            attribute.allowedValues_.push_back(ListItem{wide(text(value, "value")), wide(text(value, "image")),
                                                        LightweightString<char>(text(value, "id").c_str())});
   }
   return attributes;
}

bool LogAttribute::save(const LightweightString<wchar_t>& path, const std::vector<LogAttribute>& attributes)
{
   nlohmann::json list = nlohmann::json::array();
   for (const LogAttribute& attribute : attributes) {
      nlohmann::json item = {{"name", toUTF8(attribute.displayName_.getString()).c_str()},
                             {"internal", attribute.internalName_.c_str()},
                             {"type", int32_t(attribute.type_)},
                             {"field", attribute.fieldType_},
                             {"flags", attribute.flags_},
                             {"width", attribute.width_},
                             {"setting", attribute.setting_}};
      if (attribute.logTypes_ != ~0u)
         item["logtypes"] = attribute.logTypes_;
      if (!attribute.allowedValues_.empty()) {
         nlohmann::json values = nlohmann::json::array();
         for (const ListItem& value : attribute.allowedValues_)
            values.push_back({{"value", toUTF8(value.value).c_str()},
                              {"image", toUTF8(value.thumbnail).c_str()},
                              {"id", value.extra.c_str()}});
         item["values"] = std::move(values);
      }
      list.push_back(std::move(item));
   }
   return EditingFiles::writeText(path, LightweightString<char>(list.dump().c_str()));
}
