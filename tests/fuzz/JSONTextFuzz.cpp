// The JSON layer of the utility services. Promises: it takes no text nlohmann's ordered
// documents refuse, and writes each out as nlohmann writes it; a text that parses writes out
// as JSON that parses to the same document, writing again gives the same text, and a
// document copied through the builder's wide output (and so through the UTF-8 conversions)
// is the same document; reading any member by any accessor is safe.

#include "OS/LightweightString.h"
#include "fuzz/FuzzTarget.h"
#include "outside/utility/JSON.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <string>

namespace {

bool same(const LightweightString<char>& a, const LightweightString<char>& b)
{
   return a.size() == b.size() && std::memcmp(a.c_str(), b.c_str(), a.size()) == 0;
}

void readEverything(const JSON::Element& element, unsigned depth)
{
   (void)element.asString();
   (void)element.asWString();
   (void)element.asBool();
   (void)element.asInt();
   (void)element.asDouble();
   (void)element.getNumStringAttribs();
   if (depth > 32)
      return;
   const unsigned count = element.getNumChildren();
   for (unsigned i = 0; i < count && i < 64; ++i) {
      const LightweightString<char> name = element.getName(int(i));
      (void)element.getInt(name.c_str());
      (void)element.getDouble(name.c_str());
      (void)element.getWString(name.c_str());
      ZB_FUZZ_CHECK(element.getChild(int(i)));
      readEverything(*element.getChild(int(i)), depth + 1);
   }
   ZB_FUZZ_CHECK(!element.getChild(int(count)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   const Zb::Ptr<JSON::Element> parsed = JSON::parse(reinterpret_cast<const char*>(data), size);
   const std::string original(reinterpret_cast<const char*>(data), size);
   // (Nothing the library refuses is taken; what it takes is refused only when nested too deeply.)
   ZB_FUZZ_CHECK(!parsed || nlohmann::ordered_json::accept(original));
   if (!parsed)
      return 0;
   readEverything(*parsed, 0);

   const LightweightString<char> text = parsed->toText();
   ZB_FUZZ_CHECK(std::string(text.c_str(), text.size()) ==
                 nlohmann::ordered_json::parse(original).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
   const Zb::Ptr<JSON::Element> again = JSON::parse(text);
   ZB_FUZZ_CHECK(again);
   ZB_FUZZ_CHECK(same(again->toText(), text));

   JSON::Builder builder;
   builder.startArray("");
   builder.add("", parsed);
   builder.endArray();
   const Zb::Ptr<JSON::Element> copied = JSON::parse(builder.getOutput());
   ZB_FUZZ_CHECK(copied && copied->getNumChildren() == 1);
   ZB_FUZZ_CHECK(same(copied->getChild(0)->toText(), text));
   return 0;
}
