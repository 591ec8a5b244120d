#include "outside/editing/LogAttribute.h"

#include "outside/utility/StringConversion.h"

#include <fstream>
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
   std::vector<LogAttribute> attributes;
   std::ifstream in(toUTF8(path).c_str(), std::ios::binary);
   const nlohmann::json list = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
   if (!list.is_array())
      return attributes;
   for (const nlohmann::json& item : list) {
      if (!item.is_object())
         continue;
      attributes.emplace_back(UIString(fromUTF8(LightweightString<char>(item.value("name", std::string()).c_str()))),
                              LightweightString<char>(item.value("internal", std::string()).c_str()), item.value("field", 0),
                              item.value("flags", 0u), item.value("width", 0), eType(item.value("type", 0)));
      attributes.back().setApplicableTypes(item.value("logtypes", ~0u));
   }
   return attributes;
}
