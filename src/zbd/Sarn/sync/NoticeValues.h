#pragma once

// How the notice handlers read a notice's value: ids, texts and lists, the stores of one
// field into an edit. Pure functions of their arguments (the stores aside).

#include "OS/LightweightString.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModifier.h"
#include "outside/editing/LogAttribute.h"
#include "outside/utility/JSON.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnID.h"

#include <string>
#include <string_view>
#include <vector>

namespace ZbSarn::Notice {

inline bool startsWith(const LightweightString<char>& text, const char* prefix)
{
   const std::string_view whole(text.c_str(), text.size());
   return whole.substr(0, std::char_traits<char>::length(prefix)) == prefix;
}

// The notice's "value"; null for a notice without one (or no notice).
inline Zb::Ptr<JSON::Element> valueOf(const Zb::Ptr<JSON::Element>& message)
{
   return message ? message->getChild("value") : Zb::Ptr<JSON::Element>();
}

// A number read as an id: truncated toward zero; -1 when absent, not a number or beyond
// what a 32-bit id holds.
inline DatabaseID idOf(double number)
{
   if (!(number > -2147483649.0 && number < 2147483648.0))
      return DatabaseID(-1);
   return DatabaseID(int32_t(number));
}

inline DatabaseID idOf(const Zb::Ptr<JSON::Element>& value, const char* key)
{
   return value && value->hasNum(key) ? idOf(value->getDouble(key)) : DatabaseID(-1);
}

// The first numeric member of the value's first child object; -1 when it has none.
inline DatabaseID firstNumberOfFirstChild(const Zb::Ptr<JSON::Element>& value)
{
   const Zb::Ptr<JSON::Element> first = value ? value->getChild(0) : Zb::Ptr<JSON::Element>();
   if (!first || !first->isObject())
      return DatabaseID(-1);
   for (const Zb::Ptr<JSON::Element>& member : first->getChildren())
      if (member && member->getType() == JSON::Element::eNumber)
         return idOf(member->asDouble());
   return DatabaseID(-1);
}

// Whether the value's "project_id" is the connection's current server project.
inline bool isCurrentProject(const Zb::Ptr<JSON::Element>& value)
{
   const DatabaseID project = idOf(value, "project_id");
   return project >= 0 && project == Connection::instance()->getCurrentProjectID();
}

// The text split at line feeds, empty pieces left out; and joined again.
inline std::vector<LightweightString<wchar_t>> splitLines(const LightweightString<wchar_t>& text)
{
   std::vector<LightweightString<wchar_t>> lines;
   size_t start = 0;
   for (size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == L'\n') {
         if (i > start)
            lines.push_back(text.substr(start, i - start));
         start = i + 1;
      }
   return lines;
}

inline LightweightString<wchar_t> joinLines(const std::vector<LightweightString<wchar_t>>& lines)
{
   LightweightString<wchar_t> text;
   for (size_t i = 0; i < lines.size(); ++i) {
      if (i)
         text += L"\n";
      text += lines[i].c_str();
   }
   return text;
}

// The edit of a local item opened for a change on the server's behalf; empty for no item or
// one that does not open.
inline EditModifier openModifier(const Cookie& cookie)
{
   if (cookie.isNull() || cookie.kind() == Cookie::eInvalid)
      return EditModifier();
   return EditModifier(EditManager::openEdit(cookie), L"Sarn");
}

// The numbers of a collection's "members": the list's numbers, or, when it holds objects,
// each object's "asset_id" (-1 when absent).
std::vector<DatabaseID> collectionMembers(const Zb::Ptr<JSON::Element>& collection);

// Sets the edit's value of the attribute; false when it already had that value (or there is
// no edit or attribute).
bool setAttribute(const EditPtr& edit, const LogAttribute& attribute, const LightweightString<char>& value);
// Stores a custom-field notice's "field_value" as the definition's kind asks; whether the
// edit's value changed.
bool storeCustomValue(const EditPtr& edit, const LogAttribute& definition, const Zb::Ptr<JSON::Element>& value);

} // namespace ZbSarn::Notice
