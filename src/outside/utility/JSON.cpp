#include "outside/utility/JSON.h"

#include "OS/LightweightString.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "Zb/ZbException.h"
#include "outside/utility/iMemHolder.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace JSON {

using Json = nlohmann::ordered_json;

namespace {

// Owns a parsed document; every element of it holds a reference.
class Document : public iObject
{
public:
   Json json;
   // The stored file the document was read from; empty for other texts.
   LightweightString<char> source;
};

// Deeper documents are refused: copying and writing a document recurse once per level,
// and a hostile reply must not be able to run the stack out.
constexpr unsigned kMaxDepth = 1000;

bool tooDeep(const char* text, std::size_t length)
{
   unsigned depth = 0;
   bool inString = false;
   for (std::size_t i = 0; i < length; ++i) {
      const char c = text[i];
      if (inString) {
         if (c == '\\')
            ++i;
         else if (c == '"')
            inString = false;
      }
      else if (c == '"')
         inString = true;
      else if (c == '[' || c == '{') {
         if (++depth > kMaxDepth)
            return true;
      }
      else if ((c == ']' || c == '}') && depth > 0)
         --depth;
   }
   return false;
}

void logFailure(const char* what, const LightweightString<char>& source)
{
   if (!source.empty()) {
      Log("Stored file %s not read: not JSON (%s)\n", source.c_str(), what);
      return;
   }
   std::string line = "JSON::parse: ";
   line += what;
   line += '\n';
   OS()->utils()->log(line.c_str(), nullptr);
}

// A member of a stored file that holds another type than its reader takes reads as the
// default; the line says which, so a hand-edited file can be put right.
void noteWrongType(const Zb::Ptr<iObject>& document, const Json* j, const char* name, const char* wanted)
{
   if (!j || j->is_null())
      return;
   const LightweightString<char>& source = static_cast<const Document*>(document.get())->source;
   if (!source.empty())
      Log("Stored file %s: \"%s\" is not %s; its default is used\n", source.c_str(), name, wanted);
}

const Json& jsonOf(const void* node)
{
   return *static_cast<const Json*>(node);
}

const Json* member(const void* node, const char* name)
{
   const Json& j = jsonOf(node);
   if (!j.is_object() || !name)
      return nullptr;
   auto it = j.find(name);
   return it == j.end() ? nullptr : &*it;
}

LightweightString<char> textOf(const Json* j)
{
   if (!j || !j->is_string())
      return LightweightString<char>();
   const std::string& s = j->get_ref<const std::string&>();
   return LightweightString<char>(s.data(), unsigned(s.size()));
}

int64_t intOf(const Json* j, int64_t defaultValue)
{
   if (!j || !j->is_number())
      return defaultValue;
   if (j->is_number_unsigned()) {
      const uint64_t u = j->get<uint64_t>();
      return u > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max() : int64_t(u);
   }
   if (j->is_number_integer())
      return j->get<int64_t>();
   const double d = std::trunc(j->get<double>());
   if (d >= 9223372036854775807.0)
      return std::numeric_limits<int64_t>::max();
   if (d <= -9223372036854775808.0)
      return std::numeric_limits<int64_t>::min();
   return int64_t(d);
}

double doubleOf(const Json* j, double defaultValue)
{
   return j && j->is_number() ? j->get<double>() : defaultValue;
}

bool boolOf(const Json* j, bool defaultValue)
{
   return j && j->is_boolean() ? j->get<bool>() : defaultValue;
}

// The index-th member of an object, found at once: the ordered map is a vector (the
// document's iterators would step there one member at a time).
const Json::object_t::value_type* memberAt(const Json& j, int index)
{
   if (!j.is_object() || index < 0 || std::size_t(index) >= j.size())
      return nullptr;
   const Json::object_t& members = j.get_ref<const Json::object_t&>();
   return &*(members.begin() + index);
}

const Json* childAt(const void* node, int index)
{
   const Json& j = jsonOf(node);
   if (j.is_array())
      return index >= 0 && std::size_t(index) < j.size() ? &j[std::size_t(index)] : nullptr;
   const auto* member = memberAt(j, index);
   return member ? &member->second : nullptr;
}

// Where a member of that name goes in an object being filled: its present slot (a later
// value replaces an earlier one, in the earlier one's place), else a new one at the end.
// The ordered map looks names up one member at a time, so large objects get an index of
// their names; small ones are searched as they are.
class MemberSlots
{
public:
   Json& slot(Json& object, std::string&& name)
   {
      Json::object_t& members = object.get_ref<Json::object_t&>();
      if (members.size() < kIndexFrom) {
         for (auto& member : members)
            if (member.first == name)
               return member.second;
      }
      else {
         if (index_.empty())
            for (auto member = members.begin(); member != members.end(); ++member)
               index_.emplace(member->first, std::size_t(member - members.begin()));
         const auto [found, added] = index_.emplace(name, members.size());
         if (!added)
            return (members.begin() + std::ptrdiff_t(found->second))->second;
      }
      // The vector's own append: the map's would look for the name again. Its names are
      // const, so a reallocation copies every one: an object's first member makes room for
      // a few more.
      auto& container = static_cast<Json::object_t::Container&>(members);
      if (container.capacity() == 0)
         container.reserve(kFirstRoom);
      container.emplace_back(std::move(name), Json());
      return members.back().second;
   }

private:
   static constexpr std::size_t kIndexFrom = 16;
   static constexpr std::size_t kFirstRoom = 8;
   std::unordered_map<std::string, std::size_t> index_;
};

// Builds the document from the parser's events, as the library's own builder does but with
// members placed through MemberSlots, so that any shape of document is read in linear time.
class DocumentBuilder
{
public:
   explicit DocumentBuilder(Json& root) : root_(root) {}

   const std::string& error() const { return error_; }

   bool null() { return place(nullptr); }
   bool boolean(bool value) { return place(value); }
   bool number_integer(Json::number_integer_t value) { return place(value); }
   bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
   bool number_float(Json::number_float_t value, const Json::string_t&) { return place(value); }
   // Texts and names are copied: the parser reuses its buffer for the next one.
   bool string(Json::string_t& value) { return place(value); }
   bool binary(Json::binary_t& value) { return place(value); }
   bool start_object(std::size_t) { return open(Json::value_t::object); }
   bool start_array(std::size_t) { return open(Json::value_t::array); }
   bool end_object() { return close(); }
   bool end_array() { return close(); }

   bool key(Json::string_t& name)
   {
      Open& top = open_.back();
      next_ = &top.slots.slot(*top.value, std::string(name));
      return true;
   }

   bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure)
   {
      error_ = failure.what();
      return false;
   }

private:
   struct Open
   {
      Json* value;
      MemberSlots slots;
   };

   // A container's slot stays where it is while the container is open: only the innermost
   // open container grows.
   template <class Value>
   Json* put(Value&& value)
   {
      if (open_.empty()) {
         root_ = Json(std::forward<Value>(value));
         return &root_;
      }
      Json& top = *open_.back().value;
      if (top.is_array()) {
         Json::array_t& elements = top.get_ref<Json::array_t&>();
         elements.emplace_back(std::forward<Value>(value));
         return &elements.back();
      }
      *next_ = Json(std::forward<Value>(value));
      return next_;
   }

   template <class Value>
   bool place(Value&& value)
   {
      put(std::forward<Value>(value));
      return true;
   }

   bool open(Json::value_t type)
   {
      open_.push_back(Open{put(type), MemberSlots()});
      return true;
   }

   bool close()
   {
      open_.pop_back();
      return true;
   }

   Json& root_;
   std::vector<Open> open_;
   Json* next_ = nullptr; // the slot of the member whose name was read last
   std::string error_;
};

std::string dumpOf(const Json& j)
{
   // Text that is not UTF-8 is written with replacement characters rather than refused.
   return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

struct ElementAccess
{
   static Zb::Ptr<Element> make(const Zb::Ptr<iObject>& document, const void* node)
   {
      return node ? Zb::Ptr<Element>(new Element(document, node)) : Zb::Ptr<Element>();
   }
   static const void* node(const Element& element) { return element.node_; }
};

Element::Element(const Zb::Ptr<iObject>& document, const void* node)
   : document_(document), node_(node)
{
}

Element::~Element() = default;

Element::eType Element::getType() const
{
   switch (jsonOf(node_).type()) {
   case Json::value_t::boolean:
      return eBool;
   case Json::value_t::number_integer:
   case Json::value_t::number_unsigned:
   case Json::value_t::number_float:
      return eNumber;
   case Json::value_t::string:
      return eString;
   case Json::value_t::array:
      return eArray;
   case Json::value_t::object:
      return eObject;
   default:
      return eNull;
   }
}

unsigned Element::getNumChildren() const
{
   const Json& j = jsonOf(node_);
   return j.is_object() || j.is_array() ? unsigned(j.size()) : 0;
}

Zb::Ptr<Element> Element::getChild(int index) const
{
   return ElementAccess::make(document_, childAt(node_, index));
}

Zb::Ptr<Element> Element::getChild(const char* name) const
{
   return ElementAccess::make(document_, member(node_, name));
}

Zb::Ptr<Element> Element::getArray(const char* name) const
{
   const Json* j = member(node_, name);
   if (j && !j->is_array())
      noteWrongType(document_, j, name, "a list");
   return ElementAccess::make(document_, j && j->is_array() ? j : nullptr);
}

Zb::Ptr<Element> Element::getObject(const char* name) const
{
   const Json* j = member(node_, name);
   if (j && !j->is_object())
      noteWrongType(document_, j, name, "an object");
   return ElementAccess::make(document_, j && j->is_object() ? j : nullptr);
}

Element::Children Element::getChildren() const
{
   Children children;
   const Json& j = jsonOf(node_);
   if (!(j.is_object() || j.is_array()))
      return children;
   children.reserve(j.size());
   for (const Json& child : j)
      children.push_back(ElementAccess::make(document_, &child));
   return children;
}

LightweightString<char> Element::getName(int index) const
{
   const auto* member = memberAt(jsonOf(node_), index);
   if (!member)
      return LightweightString<char>();
   return LightweightString<char>(member->first.data(), unsigned(member->first.size()));
}

LightweightString<char> Element::getString(const char* name) const
{
   const Json* j = member(node_, name);
   if (j && !j->is_string())
      noteWrongType(document_, j, name, "a text");
   return textOf(j);
}

LightweightString<wchar_t> Element::getWString(const char* name) const
{
   return fromUTF8(getString(name));
}

bool Element::getBool(const char* name, bool defaultValue) const
{
   const Json* j = member(node_, name);
   if (j && !j->is_boolean())
      noteWrongType(document_, j, name, "true or false");
   return boolOf(j, defaultValue);
}

int64_t Element::getInt(const char* name, int64_t defaultValue) const
{
   const Json* j = member(node_, name);
   if (j && !j->is_number())
      noteWrongType(document_, j, name, "a number");
   return intOf(j, defaultValue);
}

double Element::getDouble(const char* name, double defaultValue) const
{
   const Json* j = member(node_, name);
   if (j && !j->is_number())
      noteWrongType(document_, j, name, "a number");
   return doubleOf(j, defaultValue);
}

bool Element::hasNum(const char* name) const
{
   const Json* j = member(node_, name);
   return j && j->is_number();
}

bool Element::hasString(const char* name) const
{
   const Json* j = member(node_, name);
   return j && j->is_string();
}

bool Element::has(const char* name) const
{
   return member(node_, name) != nullptr;
}

unsigned Element::getNumStringAttribs() const
{
   const Json& j = jsonOf(node_);
   if (!j.is_object())
      return 0;
   unsigned n = 0;
   for (const Json& value : j)
      if (value.is_string())
         ++n;
   return n;
}

LightweightString<char> Element::asString() const
{
   return textOf(static_cast<const Json*>(node_));
}

LightweightString<wchar_t> Element::asWString() const
{
   return fromUTF8(asString());
}

bool Element::asBool(bool defaultValue) const
{
   return boolOf(static_cast<const Json*>(node_), defaultValue);
}

int64_t Element::asInt(int64_t defaultValue) const
{
   return intOf(static_cast<const Json*>(node_), defaultValue);
}

double Element::asDouble(double defaultValue) const
{
   return doubleOf(static_cast<const Json*>(node_), defaultValue);
}

std::string Element::toIndentedText() const
{
   return jsonOf(node_).dump(3, ' ', false, Json::error_handler_t::replace);
}

LightweightString<char> Element::toText() const
{
   const std::string text = dumpOf(jsonOf(node_));
   return LightweightString<char>(text.data(), unsigned(text.size()));
}

std::vector<LightweightString<wchar_t>> toStrings(const Zb::Ptr<Element>& element)
{
   std::vector<LightweightString<wchar_t>> lines;
   if (!element)
      return lines;
   const std::string text = element->toIndentedText();
   std::size_t start = 0;
   while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos)
         end = text.size();
      lines.push_back(fromUTF8(LightweightString<char>(text.data() + start, unsigned(end - start))));
      start = end + 1;
   }
   return lines;
}

namespace {

Zb::Ptr<Element> parseFrom(const char* text, std::size_t length, const LightweightString<char>& source)
{
   if (!text || length == 0)
      return Zb::Ptr<Element>();
   if (tooDeep(text, length)) {
      logFailure("nested too deeply", source);
      return Zb::Ptr<Element>();
   }
   Document* document = new Document;
   Zb::Ptr<iObject> hold(document);
   document->source = source;
   DocumentBuilder builder(document->json);
   if (!Json::sax_parse(text, text + length, &builder)) {
      logFailure(builder.error().c_str(), source);
      return Zb::Ptr<Element>();
   }
   return ElementAccess::make(hold, &document->json);
}

} // namespace

Zb::Ptr<Element> parse(const char* text, std::size_t length)
{
   return parseFrom(text, length, LightweightString<char>());
}

Zb::Ptr<Element> parse(const LightweightString<char>& text)
{
   return parse(text.c_str(), text.size());
}

Zb::Ptr<Element> parse(const LightweightString<wchar_t>& text)
{
   return parse(toUTF8(text));
}

Zb::Ptr<Element> parse(const Zb::Ptr<iMemHolder>& buffer)
{
   if (!buffer)
      return Zb::Ptr<Element>();
   return parse(static_cast<const char*>(buffer->getBuffer()), buffer->getUsed());
}

Zb::Ptr<Element> parseFile(const LightweightString<wchar_t>& path, StoredFile kind)
{
   const Zb::Ptr<iMemHolder> bytes = loadStoredFile(path, kind);
   if (!bytes)
      return Zb::Ptr<Element>();
   return parseStored(static_cast<const char*>(bytes->getBuffer()), bytes->getUsed(), path);
}

Zb::Ptr<Element> parseStored(const char* text, std::size_t length, const LightweightString<wchar_t>& path)
{
   const LightweightString<char> source = toUTF8(path);
   if (!text || length == 0) {
      Log("Stored file %s not read: empty\n", source.c_str());
      return Zb::Ptr<Element>();
   }
   return parseFrom(text, length, source);
}

// Builder

struct Builder::State
{
   Json root;
   bool rootStarted = false;
   std::vector<Json*> open;        // the open containers, outermost first
   std::vector<MemberSlots> slots; // the members of each, by name

   [[noreturn]] static void misuse(const char* what)
   {
      throw Zb::Exception::RuntimeError(what, __FILE__, __LINE__);
   }

   Json& top()
   {
      if (open.empty())
         misuse("JSON::Builder: no container is open");
      return *open.back();
   }

   void start(const char* name, Json value)
   {
      if (open.empty()) {
         if (rootStarted)
            misuse("JSON::Builder: the document already has a root");
         rootStarted = true;
         root = std::move(value);
         open.push_back(&root);
         slots.emplace_back();
         return;
      }
      open.push_back(&insert(name, std::move(value)));
      slots.emplace_back();
   }

   void end(bool object)
   {
      if (open.empty() || open.back()->is_object() != object)
         misuse(object ? "JSON::Builder: endChild without an open object" : "JSON::Builder: endArray without an open array");
      open.pop_back();
      slots.pop_back();
   }

   Json& insert(const char* name, Json value)
   {
      Json& container = top();
      if (container.is_array()) {
         container.push_back(std::move(value));
         return container.back();
      }
      Json& slot = slots.back().slot(container, std::string(name ? name : ""));
      slot = std::move(value);
      return slot;
   }
};

Builder::Builder()
   : state_(new State)
{
}

Builder::~Builder()
{
   delete state_;
}

void Builder::startChild(const char* name)
{
   state_->start(name, Json::object());
}

void Builder::endChild()
{
   state_->end(true);
}

void Builder::startArray(const char* name)
{
   state_->start(name, Json::array());
}

void Builder::endArray()
{
   state_->end(false);
}

void Builder::add(const char* name, const char* text)
{
   state_->insert(name, Json(text ? text : ""));
}

void Builder::add(const char* name, const wchar_t* text)
{
   add(name, toUTF8(LightweightString<wchar_t>(text)));
}

void Builder::add(const char* name, const LightweightString<char>& text)
{
   state_->insert(name, Json(std::string(text.c_str(), text.size())));
}

void Builder::add(const char* name, const LightweightString<wchar_t>& text)
{
   add(name, toUTF8(text));
}

void Builder::add(const char* name, bool value)
{
   state_->insert(name, Json(value));
}

void Builder::add(const char* name, int32_t value)
{
   state_->insert(name, Json(int64_t(value)));
}

void Builder::add(const char* name, uint32_t value)
{
   state_->insert(name, Json(uint64_t(value)));
}

void Builder::add(const char* name, int64_t value)
{
   state_->insert(name, Json(value));
}

void Builder::add(const char* name, double value)
{
   // JSON has no infinities or NaN; they are written as null, as the library does.
   state_->insert(name, Json(value));
}

void Builder::addNull(const char* name)
{
   state_->insert(name, Json(nullptr));
}

void Builder::add(const char* name, const Zb::Ptr<Element>& element)
{
   if (!element) {
      addNull(name);
      return;
   }
   state_->insert(name, jsonOf(ElementAccess::node(*element)));
}

LightweightString<wchar_t> Builder::getOutput() const
{
   if (!state_->open.empty())
      State::misuse("JSON::Builder: getOutput with a container still open");
   if (!state_->rootStarted)
      return LightweightString<wchar_t>();
   const std::string text = dumpOf(state_->root);
   return fromUTF8(LightweightString<char>(text.data(), unsigned(text.size())));
}

} // namespace JSON
