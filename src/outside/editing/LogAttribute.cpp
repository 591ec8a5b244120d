#include "outside/editing/LogAttribute.h"

#include "outside/utility/StringConversion.h"

#include <fstream>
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
   }
   return attributes;
}
