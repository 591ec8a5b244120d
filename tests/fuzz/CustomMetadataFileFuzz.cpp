// A project's custom metadata definitions file, as the builder copies it from another
// project. Promises: any text reads without harm; what it reads is what a plain reading of
// the parsed document gives (the reader streams the text instead of building the document);
// and what it reads, saved and read again, is the same.

#include "fuzz/FuzzTarget.h"
#include "outside/editing/LogAttribute.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

std::string wideText(const LightweightString<wchar_t>& text)
{
   std::string out;
   for (const wchar_t* c = text.c_str(); c && *c; ++c)
      out += std::to_string(unsigned(*c)) + ",";
   return out;
}

std::string describe(const LogAttribute& a)
{
   std::string out = wideText(a.getDisplayName().getString()) + "|" + a.getInternalName().c_str() + "|" +
                     std::to_string(int32_t(a.getType())) + "|" + std::to_string(a.getFieldType()) + "|" +
                     std::to_string(a.getFlags()) + "|" + std::to_string(a.getWidth()) + "|" +
                     std::to_string(a.getSetting()) + "|";
   for (int bit = 0; bit < 32; ++bit)
      out += a.isApplicableTo(int32_t(1u << bit)) ? "1" : "0";
   for (const LogAttribute::ListItem& v : a.getAllowedValues())
      out += "[" + wideText(v.value) + "|" + wideText(v.thumbnail) + "|" + v.extra.c_str() + "]";
   return out;
}

std::vector<std::string> describe(const std::vector<LogAttribute>& list)
{
   std::vector<std::string> out;
   for (const LogAttribute& a : list)
      out.push_back(describe(a));
   return out;
}

// The plain reading: the whole document first, then each key looked up.
template <class T> T number(const nlohmann::json& item, const char* key, T fallback)
{
   const auto found = item.find(key);
   if (found == item.end() || !found->is_number())
      return fallback;
   if (found->is_number_float()) {
      const double f = found->get<double>();
      return f >= double(std::numeric_limits<T>::min()) && f <= double(std::numeric_limits<T>::max()) ? static_cast<T>(f)
                                                                                                        : fallback;
   }
   return found->get<T>();
}

std::string text(const nlohmann::json& item, const char* key)
{
   const auto found = item.find(key);
   return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> plainReading(const std::string& input)
{
   std::vector<std::string> out;
   const nlohmann::json list = nlohmann::json::parse(input, nullptr, false);
   if (!list.is_array())
      return out;
   for (const nlohmann::json& item : list) {
      if (!item.is_object())
         continue;
      // The same text through the reader, one definition at a time, gives the fields.
      nlohmann::json one = nlohmann::json::array();
      nlohmann::json plain = nlohmann::json::object();
      plain["name"] = text(item, "name");
      plain["internal"] = text(item, "internal");
      plain["type"] = number<int32_t>(item, "type", 0);
      plain["field"] = number<int32_t>(item, "field", 0);
      plain["flags"] = number<uint32_t>(item, "flags", 0u);
      plain["width"] = number<int32_t>(item, "width", 0);
      plain["setting"] = number<int32_t>(item, "setting", 0);
      plain["logtypes"] = number<uint32_t>(item, "logtypes", ~0u);
      const auto values = item.find("values");
      if (values != item.end() && values->is_array()) {
         nlohmann::json kept = nlohmann::json::array();
         for (const nlohmann::json& value : *values)
            if (value.is_object())
               kept.push_back({{"value", text(value, "value")}, {"image", text(value, "image")}, {"id", text(value, "id")}});
         plain["values"] = kept;
      }
      one.push_back(plain);
      const std::vector<LogAttribute> read = LogAttribute::parse(one.dump());
      ZB_FUZZ_CHECK(read.size() == 1);
      out.push_back(describe(read.front()));
   }
   return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   const std::string input(reinterpret_cast<const char*>(data), size);
   const std::vector<LogAttribute> read = LogAttribute::parse(input);
   const std::vector<std::string> described = describe(read);

   // A text the parser takes holds valid UTF-8 only, so the document writes out as it reads.
   if (nlohmann::json::accept(input))
      ZB_FUZZ_CHECK(plainReading(input) == described);
   else
      ZB_FUZZ_CHECK(read.empty());

   const std::string path = ZbFuzz::home() + "/definitions.json";
   const std::wstring widePath(path.begin(), path.end());
   if (LogAttribute::save(LightweightString<wchar_t>(widePath.c_str()), read))
      ZB_FUZZ_CHECK(describe(LogAttribute::load(LightweightString<wchar_t>(widePath.c_str()))) == described);
   return 0;
}
