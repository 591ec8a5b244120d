/*
 * Converts record ids to and from text, and builds, searches and takes apart compound ids such as
 * "id=12|asset=40". The generate overloads all end in the one that takes a list, so its delimiter
 * check covers each of them. Reading goes the other way: getSarnID fetches a local item's stored
 * id, getComponent cuts out one value, and the number is parsed from that. Failure shows as an
 * empty text or -1.
 */
#include "zbd/Sarn/server/SarnID.h"

#include "outside/editing/ExtIDMgr.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

namespace ZbSarn {

DatabaseID::DatabaseID(const LightweightString<wchar_t>& text) : id_(Zb::IntFromWString(text, -1))
{
}

LightweightString<wchar_t> DatabaseID::asWString() const
{
   return Zb::WStringFromInteger(id_);
}

LightweightString<char> DatabaseID::asString() const
{
   return StringFromInteger(id_);
}

namespace CompoundID {

namespace {

bool holdsDelimiter(const LightweightString<char>& text)
{
   return text.find("=") >= 0 || text.find("|") >= 0;
}

} // namespace

LightweightString<wchar_t> generate(const LightweightVector<Zb::AttribValuePair>& pairs)
{
   // Every pair is checked before any text is built, so a refused pair never leaves a partial id.
   for (const Zb::AttribValuePair& pair : pairs) {
      if (holdsDelimiter(pair.getName()) || holdsDelimiter(pair.getValue())) {
         Log("CompoundID::generate: refused component %s=%s\n", pair.getName().c_str(), pair.getValue().c_str());
         return LightweightString<wchar_t>();
      }
   }
   return Zb::AttribValuePair::asWString(pairs, '=', '|');
}

LightweightString<wchar_t> generate(const Zb::AttribValuePair& pair)
{
   LightweightVector<Zb::AttribValuePair> pairs;
   pairs.push_back(pair);
   return generate(pairs);
}

LightweightString<wchar_t> generate(const LightweightString<wchar_t>& key, const LightweightString<wchar_t>& value)
{
   return generate(Zb::AttribValuePair(key, value, '='));
}

LightweightVector<Zb::AttribValuePair> getComponents(const LightweightString<wchar_t>& id)
{
   return Zb::AttribValuePair::vecFromString(toUTF8(id), '=', '|');
}

LightweightString<wchar_t> getComponent(const LightweightString<wchar_t>& id, const LightweightString<wchar_t>& key)
{
   // In "id=12|asset=40" the key "asset" is found at 6, so its value starts at 12 and, with no
   // later '|', runs to the end: "40". For "id" the value starts at 3 and the '|' at 5 ends it,
   // which gives "12".
   const LightweightString<wchar_t> wanted = key + L'=';
   const int32_t at = id.find(wanted.c_str());
   if (at < 0)
      return LightweightString<wchar_t>();
   const unsigned start = unsigned(at) + wanted.size();
   const int32_t end = id.find(L"|", start);
   return id.substr(start, end < 0 ? LightweightString<wchar_t>::npos : unsigned(end) - start);
}

bool contains(const LightweightString<wchar_t>& id, const LightweightString<wchar_t>& component)
{
   if (component.empty())
      return false;
   const int32_t at = id.find(component.c_str());
   if (at < 0)
      return false;
   const unsigned after = unsigned(at) + component.size();
   // "id=1" is found at 0 in "id=12|asset=40", but '2' follows it, so it is not a whole component.
   // The size test comes first to keep id[after] inside the text.
   const bool endsWell = after == id.size() || id[after] == L'|';
   // Testing for 0 first keeps the unsigned index from wrapping below the start.
   const bool startsWell = at == 0 || id[unsigned(at) - 1] == L'|';
   return endsWell && startsWell;
}

bool contains(const LightweightString<wchar_t>& id, const LightweightString<wchar_t>& key, DatabaseID recordID)
{
   return contains(id, Zb::AttribValuePair(key, recordID.asWString(), '=').asWString());
}

int32_t getSarnID(const Cookie& cookie, const wchar_t* key)
{
   if (cookie.isNull() || cookie.kind() == Cookie::eInvalid)
      return -1;
   const LightweightString<wchar_t> id = ExtIDMgr::getAssociatedID(cookie, kProvider);
   if (id.empty())
      return -1;
   const LightweightString<wchar_t> component = getComponent(id, key);
   return component.empty() ? -1 : Zb::IntFromWString(component, -1);
}

} // namespace CompoundID

} // namespace ZbSarn
