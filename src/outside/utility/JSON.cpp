/*
 * Reads JSON text into compact nodes that live in one arena per document, and writes JSON from
 * values put together by a builder. A quick parser fills the arena directly; a text it refuses
 * goes to the nlohmann library, whose result is copied into the same kind of nodes or whose reason
 * is logged. Each Element pairs a node with a reference to its document, so the memory lasts as
 * long as an element does. Builder works on the library's values instead, and jsonOf turns nodes
 * into those for writing. Its containers must be closed in the reverse order of their opening
 * before the output is taken.
 */
#include "outside/utility/JSON.h"

#include "OS/LightweightString.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "Zb/ZbException.h"
#include "outside/utility/iMemHolder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace JSON {

using Json = nlohmann::ordered_json;

namespace {

// Declared ahead because Node points at members while Member holds a Node by value.
struct Member;

// One value of a parsed document. Texts are UTF-8 followed by a 0; containers point at their
// elements or members. All of it lives in the document's arena.
struct Node
{
   Json::value_t type = Json::value_t::null;
   uint32_t size = 0; // bytes of a text, elements of an array, members of an object
   // Only the field that type selects may be read: integer for signed numbers, whole for unsigned
   // ones, real for the rest. A null uses none.
   union
   {
      bool boolean;
      int64_t integer;
      uint64_t whole;
      double real;
      const char* text;
      const Node* elements;
      const Member* members;
   };

   Node() : integer(0) {}
   bool isObject() const { return type == Json::value_t::object; }
   bool isArray() const { return type == Json::value_t::array; }
   bool isString() const { return type == Json::value_t::string; }
   bool isNumber() const
   {
      return type == Json::value_t::number_integer || type == Json::value_t::number_unsigned ||
             type == Json::value_t::number_float;
   }
   bool isNull() const { return type == Json::value_t::null; }
};

// A name and its value. The parser also uses it for list elements and for the document's root,
// which leave name null and nameSize 0.
struct Member
{
   const char* name;
   uint32_t nameSize;
   Node value;

   bool named(const char* other, std::size_t otherSize) const
   {
      // The first byte settles most mismatches of equal length without a call.
      return nameSize == otherSize && (otherSize == 0 || (name[0] == other[0] && std::memcmp(name, other, otherSize) == 0));
   }
};

// Memory of one document, taken in blocks and given back all at once.
class Arena
{
public:
   // Plans the first block at twice the text's length, between 256 bytes and 1 MiB: a text of 50
   // bytes starts with 256, one of 1000 bytes with 2000.
   explicit Arena(std::size_t textLength)
      : nextBlock_(std::clamp<std::size_t>(textLength * 2, kFirstBlock, kLargestBlock))
   {
   }

   // Cuts the next piece from the current block, or from a new one when it does not fit. The
   // memory is raw and no destructor is run on it later, so only types that need none belong here.
   // A request of 0 bytes may return null, as for a document that is just []; the size of 0 keeps
   // readers from following it.
   void* take(std::size_t bytes)
   {
      // Rounds up to a multiple of 8, so that the next piece is aligned for pointers, 64-bit
      // integers and doubles: 13 becomes 16, and 16 stays 16.
      bytes = (bytes + 7) & ~std::size_t(7);
      if (bytes > left_)
         grow(bytes);
      char* at = next_;
      next_ += bytes;
      left_ -= bytes;
      return at;
   }

   // The text with a 0 after it.
   const char* copy(const std::string& text)
   {
      char* into = static_cast<char*>(take(text.size() + 1));
      std::memcpy(into, text.c_str(), text.size() + 1);
      return into;
   }

private:
   static constexpr std::size_t kFirstBlock = 256;
   static constexpr std::size_t kLargestBlock = std::size_t(1) << 20;

   // The rest of the old block is given up. A request larger than the planned block gets one of
   // exactly its own size, and the plan doubles up to 1 MiB in either case, so many small pieces
   // cost few allocations.
   void grow(std::size_t bytes)
   {
      const std::size_t size = std::max(bytes, nextBlock_);
      blocks_.emplace_back(new char[size]);
      next_ = blocks_.back().get();
      left_ = size;
      nextBlock_ = std::min(nextBlock_ * 2, kLargestBlock);
   }

   // The blocks themselves do not move when this vector reallocates, so nodes can point into them
   // for as long as the arena lives.
   std::vector<std::unique_ptr<char[]>> blocks_;
   char* next_ = nullptr;
   std::size_t left_ = 0;
   std::size_t nextBlock_;
};

// Owns a parsed document; every element of it holds a reference.
class Document : public iObject
{
public:
   explicit Document(std::size_t textLength) : arena(textLength) {}
   Arena arena;
   Node root;
   // The stored file the document was read from; empty for other texts.
   LightweightString<char> source;
};

// Deeper documents are refused: copying and writing a document recurse once per level,
// and a hostile reply must not be able to run the stack out.
constexpr unsigned kMaxDepth = 1000;

// Counts open brackets without checking the syntax, passing over texts so that brackets inside
// them do not count. A thousand levels pass and the next one is refused. A closing bracket of
// either kind lowers the depth, but not below 0, since the text may be malformed.
bool tooDeep(const char* text, std::size_t length)
{
   unsigned depth = 0;
   bool inString = false;
   for (std::size_t i = 0; i < length; ++i) {
      const char c = text[i];
      if (inString) {
         // Steps over the escaped character, so that an escaped quote does not end the text.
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

// A stored file is named by its path; a text from elsewhere has no name to give, so its line
// carries a fixed prefix instead.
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
void noteWrongType(const Zb::Ptr<iObject>& document, const Node* j, const char* name, const char* wanted)
{
   // An absent member and one holding null both count as not given, and fall back to the default
   // without a log line.
   if (!j || j->isNull())
      return;
   // The cast holds because parseFrom makes the first element with a Document as its owner, and
   // the elements reached from it pass that owner on.
   const LightweightString<char>& source = static_cast<const Document*>(document.get())->source;
   if (!source.empty())
      Log("Stored file %s: \"%s\" is not %s; its default is used\n", source.c_str(), name, wanted);
}

// Turns the untyped pointer that an Element keeps back into a node. It must not be null;
// ElementAccess::make sees to that by making no element for a null node.
const Node& nodeOf(const void* node)
{
   return *static_cast<const Node*>(node);
}

// The first member of that name (a parsed object holds each name once).
const Node* member(const void* node, const char* name)
{
   const Node& j = nodeOf(node);
   // Asking a list or a plain value for a member is no error: the answer is the same as for a name
   // not found.
   if (!j.isObject() || !name)
      return nullptr;
   const std::size_t length = std::strlen(name);
   for (const Member *m = j.members, *end = j.members + j.size; m != end; ++m)
      if (m->named(name, length))
         return &m->value;
   return nullptr;
}

// Anything but a text reads as empty, so a caller that must tell an empty text from another type
// has to test the type first.
LightweightString<char> textOf(const Node* j)
{
   if (!j || !j->isString())
      return LightweightString<char>();
   return LightweightString<char>(j->text, j->size);
}

// Reads any number as a signed 64-bit integer, held at the limits rather than wrapped: 1e30 gives
// the largest value. Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Other types
// give the default.
int64_t intOf(const Node* j, int64_t defaultValue)
{
   if (!j)
      return defaultValue;
   switch (j->type) {
   case Json::value_t::number_integer:
      return j->integer;
   case Json::value_t::number_unsigned:
      return j->whole > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                      : int64_t(j->whole);
   case Json::value_t::number_float: {
      const double d = std::trunc(j->real);
      // As a double the literal is 2^63, the first value too large for int64_t. Casting it would
      // be undefined behaviour, so both limits are tested before the cast.
      if (d >= 9223372036854775807.0)
         return std::numeric_limits<int64_t>::max();
      if (d <= -9223372036854775808.0)
         return std::numeric_limits<int64_t>::min();
      return int64_t(d);
   }
   default:
      return defaultValue;
   }
}

// Whole numbers above 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
double doubleOf(const Node* j, double defaultValue)
{
   if (!j)
      return defaultValue;
   switch (j->type) {
   case Json::value_t::number_integer:
      return double(j->integer);
   case Json::value_t::number_unsigned:
      return double(j->whole);
   case Json::value_t::number_float:
      return j->real;
   default:
      return defaultValue;
   }
}

// Numbers and texts are not taken as flags: 1 and "true" both give the default.
bool boolOf(const Node* j, bool defaultValue)
{
   return j && j->type == Json::value_t::boolean ? j->boolean : defaultValue;
}

// The index counts members in the order their names first appeared, a repeated name taking one
// place.
const Member* memberAt(const Node& j, int index)
{
   if (!j.isObject() || index < 0 || unsigned(index) >= j.size)
      return nullptr;
   return j.members + index;
}

// Reaches elements and members alike by position, so one loop up to getNumChildren serves lists
// and objects.
const Node* childAt(const void* node, int index)
{
   const Node& j = nodeOf(node);
   if (j.isArray())
      return index >= 0 && unsigned(index) < j.size ? j.elements + index : nullptr;
   const Member* found = memberAt(j, index);
   return found ? &found->value : nullptr;
}

// Where a member of that name goes in an object being filled: its present slot (a later
// value replaces an earlier one, in the earlier one's place), else a new one at the end.
// The ordered map looks names up one member at a time, so large objects get an index of
// their names; small ones are searched as they are.
class MemberSlots
{
public:
   // Gives the value to fill for name. The reference is good only until the object gains another
   // member, when the vector behind it may reallocate.
   Json& slot(Json& object, std::string&& name)
   {
      Json::object_t& members = object.get_ref<Json::object_t&>();
      if (members.size() < kIndexFrom) {
         for (auto& member : members)
            if (member.first == name)
               return member.second;
      }
      else {
         // Built once, when a name is looked up in an object that already holds 16 members; the
         // emplace below then keeps it up to date. This relies on each MemberSlots serving one
         // object and on all its members arriving through here.
         if (index_.empty())
            for (auto member = members.begin(); member != members.end(); ++member)
               index_.emplace(member->first, std::size_t(member - members.begin()));
         // One lookup either finds the name or books it as new, at the position that the append
         // below will give it.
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

   // What an event returns tells the library whether to read on. The value and container events
   // return true; parse_error is the one that stops it.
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

   // Makes the slot as soon as the name is read; the event for the value then fills it through
   // next_. A repeated name gets its earlier slot back, so the last value stands in the first
   // place.
   bool key(Json::string_t& name)
   {
      Open& top = open_.back();
      next_ = &top.slots.slot(*top.value, std::string(name));
      return true;
   }

   // Keeps the library's reason for parseFrom to log.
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
      // With nothing open, the value is the document itself.
      if (open_.empty()) {
         root_ = Json(std::forward<Value>(value));
         return &root_;
      }
      Json& top = *open_.back().value;
      // A list grows at its end, while in an object key has already chosen the place.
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
      // A value_t makes an empty container of that type. It is put into its parent before it is
      // pushed, while the parent is still the innermost open container.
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

// An indent of -1 writes everything on one line.
std::string dumpOf(const Json& j)
{
   // Text that is not UTF-8 is written with replacement characters rather than refused.
   return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Reads a text into a document's nodes, accepting exactly what the library's parser accepts
// (RFC 8259, well-formed UTF-8 in texts, a byte-order mark before the value), with the
// library's numbers: whole numbers as signed (with a minus) or unsigned while they fit, all
// others as finite doubles. A repeated name keeps its first place and takes its last value. It
// says no more than yes or no: texts it refuses, and documents nested more than kMaxDepth
// deep, are read again by the library for the reason.
class Parser
{
public:
   explicit Parser(Arena& arena) : arena_(arena) {}

   // Reads without recursion. open_ lists the containers begun but not ended, and pending_ holds
   // their items so far. Each turn of the outer loop fills the last pending slot; the inner loop
   // then takes the comma or closing brackets behind it. For [1,{"a":2}] pending_ grows to the
   // root, 1, the object and a; closing the object drops a, and closing the list leaves the root
   // alone. root is written only on success.
   bool parse(const char* text, std::size_t length, Node& root)
   {
      p_ = text;
      end_ = text + length;
      if (length >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
         p_ += 3;
      // The first slot stands for the document's own value, so a root is filled just like an
      // element.
      pending_.assign(1, Member{nullptr, 0, Node()});
      open_.clear();
      for (;;) {
         skipBlanks();
         if (p_ == end_)
            return false;
         const char c = *p_;
         if (c == '{' || c == '[') {
            // Tested before the push, so 1000 levels pass, the same limit as in tooDeep.
            if (open_.size() >= kMaxDepth)
               return false;
            ++p_;
            const bool object = c == '{';
            // The container's own slot is the last pending one and its items start right after it.
            // Positions are kept rather than pointers, because pending_ reallocates as it grows.
            open_.push_back(Open{pending_.size() - 1, pending_.size(), object});
            skipBlanks();
            if (p_ == end_ || *p_ != (object ? '}' : ']')) {
               if (!startSlot())
                  return false;
               continue;
            }
            ++p_;
            close();
         }
         else if (!scalar(pending_.back().value))
            return false;
         // After a value: a comma and the next, or the ends of containers.
         for (;;) {
            skipBlanks();
            // With no container open the document is complete, and only blanks may follow: 1 2 is
            // refused.
            if (open_.empty()) {
               if (p_ != end_)
                  return false;
               root = pending_.front().value;
               return true;
            }
            if (p_ == end_)
               return false;
            // A comma commits to another item, so a closing bracket right after it is refused: in
            // [1,] it reaches scalar, and in {"a":1,} startSlot wants a quote.
            if (*p_ == ',') {
               ++p_;
               skipBlanks();
               if (!startSlot())
                  return false;
               break;
            }
            if (*p_ != (open_.back().object ? '}' : ']'))
               return false;
            ++p_;
            close();
         }
      }
   }

private:
   struct Open
   {
      std::size_t slot;  // where the container goes in pending_
      std::size_t first; // its first member or element in pending_
      bool object;
   };

   // Objects of this many members are freed of repeated names through an index.
   static constexpr std::size_t kIndexFrom = 16;

   // Unsigned, because char may be signed and the tests for bytes from 0x80 up would then go
   // wrong. There is no bounds check; the caller makes sure the position is inside the text.
   unsigned byte(std::size_t at) const { return static_cast<unsigned char>(p_[at]); }

   static bool isDigit(char c) { return c >= '0' && c <= '9'; }

   // These four are the only blanks JSON allows; any other is left standing and fails as a value
   // or a separator.
   void skipBlanks()
   {
      while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
         ++p_;
   }

   // The slot of the next member (its name and colon read) or element.
   bool startSlot()
   {
      Member slot{nullptr, 0, Node()};
      if (open_.back().object) {
         if (p_ == end_ || *p_ != '"')
            return false;
         ++p_;
         if (!text(slot.name, slot.nameSize))
            return false;
         skipBlanks();
         if (p_ == end_ || *p_ != ':')
            return false;
         ++p_;
      }
      pending_.push_back(slot);
      return true;
   }

   // Moves the items of the innermost container out of pending_ into the arena, where they lie
   // side by side, and stores the finished node in the container's own slot. The items must be
   // copied before the resize drops them. The slot lies just below the first item, so it survives
   // the resize.
   void close()
   {
      const Open top = open_.back();
      open_.pop_back();
      Node node;
      if (top.object) {
         node.type = Json::value_t::object;
         // The members kept are moved to the front of the range, so the first count entries are
         // the ones to copy.
         const std::size_t count = withoutRepeats(top.first);
         auto* members = static_cast<Member*>(arena_.take(count * sizeof(Member)));
         std::copy(pending_.begin() + std::ptrdiff_t(top.first), pending_.begin() + std::ptrdiff_t(top.first + count), members);
         node.members = members;
         node.size = uint32_t(count);
      }
      else {
         node.type = Json::value_t::array;
         const std::size_t count = pending_.size() - top.first;
         auto* elements = static_cast<Node*>(arena_.take(count * sizeof(Node)));
         for (std::size_t i = 0; i < count; ++i)
            new (elements + i) Node(pending_[top.first + i].value);
         node.elements = elements;
         node.size = uint32_t(count);
      }
      pending_.resize(top.first);
      pending_[top.slot].value = node;
   }

   // Folds repeated names of the object whose members start at first into their first
   // places; the count of members left.
   std::size_t withoutRepeats(std::size_t first)
   {
      const std::size_t end = pending_.size();
      std::size_t kept = first;
      // Few members are compared one by one, which needs no table. kept does not pass i, so moving
      // members down overwrites none still to be read. From a:1, b:2, a:3 it leaves a:3, b:2 and
      // returns 2.
      if (end - first < kIndexFrom) {
         for (std::size_t i = first; i < end; ++i) {
            const Member& next = pending_[i];
            std::size_t j = first;
            while (j < kept && !pending_[j].named(next.name, next.nameSize))
               ++j;
            if (j < kept)
               pending_[j].value = next.value;
            else
               pending_[kept++] = next;
         }
         return kept - first;
      }
      // The keys view names in the arena, not in pending_, so they stay good while the members are
      // moved.
      std::unordered_map<std::string_view, std::size_t> places;
      places.reserve(end - first);
      for (std::size_t i = first; i < end; ++i) {
         const Member next = pending_[i];
         // A new name is booked at the place it is about to take; for a repeated one, place leads
         // to where the first went.
         const auto [place, added] = places.emplace(std::string_view(next.name, next.nameSize), kept);
         if (added)
            pending_[kept++] = next;
         else
            pending_[place->second].value = next.value;
      }
      return kept - first;
   }

   // Reads a value that is no container; p_ must be before the end. The type is set before the
   // rest is checked, so node means something only when this returns true.
   bool scalar(Node& node)
   {
      switch (*p_) {
      case '"':
         ++p_;
         node.type = Json::value_t::string;
         return text(node.text, node.size);
      case 't':
         node.type = Json::value_t::boolean;
         node.boolean = true;
         return word("true", 4);
      case 'f':
         node.type = Json::value_t::boolean;
         node.boolean = false;
         return word("false", 5);
      case 'n':
         node.type = Json::value_t::null;
         return word("null", 4);
      default:
         return number(node);
      }
   }

   // The length test keeps memcmp inside the text. What follows the word is left to parse, which
   // refuses the x in truex.
   bool word(const char* expected, std::size_t length)
   {
      if (std::size_t(end_ - p_) < length || std::memcmp(p_, expected, length) != 0)
         return false;
      p_ += length;
      return true;
   }

   // Walks the number by JSON's grammar to find its end, and only then converts it. The conversion
   // alone would let through forms that JSON forbids, such as 01 or inf.
   bool number(Node& node)
   {
      const char* start = p_;
      const bool negative = *p_ == '-';
      if (negative)
         ++p_;
      if (p_ == end_ || !isDigit(*p_))
         return false;
      // A leading 0 ends the whole part: in 01 the 1 is left standing, and parse refuses it.
      if (*p_++ != '0')
         while (p_ != end_ && isDigit(*p_))
            ++p_;
      bool whole = true;
      if (p_ != end_ && *p_ == '.') {
         whole = false;
         if (++p_ == end_ || !isDigit(*p_))
            return false;
         while (p_ != end_ && isDigit(*p_))
            ++p_;
      }
      if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
         whole = false;
         if (++p_ != end_ && (*p_ == '+' || *p_ == '-'))
            ++p_;
         if (p_ == end_ || !isDigit(*p_))
            return false;
         while (p_ != end_ && isDigit(*p_))
            ++p_;
      }
      // A whole number too large for its 64-bit type falls through and is read as a double:
      // 18446744073709551616, one above the unsigned range, becomes a real.
      if (whole) {
         if (negative) {
            if (std::from_chars(start, p_, node.integer).ec == std::errc()) {
               node.type = Json::value_t::number_integer;
               return true;
            }
         }
         else if (std::from_chars(start, p_, node.whole).ec == std::errc()) {
            node.type = Json::value_t::number_unsigned;
            return true;
         }
      }
      node.type = Json::value_t::number_float;
      // from_chars reports numbers too large and too small alike as out of range and stores
      // nothing. strtod tells them apart: 1e-400 reads as 0 and is kept, 1e400 as infinity and is
      // refused.
      const std::from_chars_result read = std::from_chars(start, p_, node.real);
      if (read.ec != std::errc() || read.ptr != p_) // beyond a double's range: as strtod reads it
         node.real = std::strtod(std::string(start, p_).c_str(), nullptr);
      return std::isfinite(node.real); // the library refuses what overflows
   }

   // A text whose opening quote has been read, copied into the arena.
   bool text(const char*& out, uint32_t& size)
   {
      // The first pass finds the closing quote and checks the bytes without writing any. A text
      // without escapes is then copied whole; otherwise a second pass decodes it.
      const char* start = p_;
      bool escaped = false;
      for (;;) {
         // A quick run over plain ASCII. It stops at the end, a quote, a backslash, a control
         // character or a longer character, which the tests below tell apart.
         while (p_ != end_ && byte(0) >= 0x20 && byte(0) < 0x80 && *p_ != '"' && *p_ != '\\')
            ++p_;
         if (p_ == end_)
            return false;
         const unsigned c = byte(0);
         if (c == '"')
            break;
         if (c == '\\') {
            // Takes the backslash together with the byte after it, so that an escaped quote does
            // not close the text. Whether the escape is a valid one is decided in the second pass.
            if (end_ - p_ < 2)
               return false;
            escaped = true;
            p_ += 2;
         }
         else if (c < 0x20 || !skipCharacter())
            return false;
      }
      const std::size_t raw = std::size_t(p_ - start);
      ++p_;
      char* into = static_cast<char*>(arena_.take(raw + 1));
      out = into;
      if (!escaped) {
         std::memcpy(into, start, raw);
         into[raw] = 0;
         size = uint32_t(raw);
         return true;
      }
      char* at = into;
      for (const char *from = start, *end = start + raw; from != end;) {
         if (*from != '\\') {
            *at++ = *from++;
            continue;
         }
         // The byte after a backslash can be read without a test for the end, because the first
         // pass took the two together.
         ++from;
         switch (*from++) {
         case '"':
            *at++ = '"';
            break;
         case '\\':
            *at++ = '\\';
            break;
         case '/':
            *at++ = '/';
            break;
         case 'b':
            *at++ = '\b';
            break;
         case 'f':
            *at++ = '\f';
            break;
         case 'n':
            *at++ = '\n';
            break;
         case 'r':
            *at++ = '\r';
            break;
         case 't':
            *at++ = '\t';
            break;
         case 'u': {
            uint32_t code = 0;
            if (!hex(from, end, code))
               return false;
            // Half a surrogate pair is no character. A low half here has no high half before it,
            // and a high half must be followed at once by an escaped low one.
            if (code >= 0xDC00 && code <= 0xDFFF)
               return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
               uint32_t low = 0;
               if (end - from < 2 || from[0] != '\\' || from[1] != 'u')
                  return false;
               from += 2;
               if (!hex(from, end, low) || low < 0xDC00 || low > 0xDFFF)
                  return false;
               // Each half gives ten bits: D83D and DE00 make 0x10000 + (0x3D << 10) + 0x200 =
               // 0x1F600.
               code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            at = utf8(code, at);
            break;
         }
         default:
            return false;
         }
      }
      *at = 0;
      size = uint32_t(at - into);
      return true;
   }

   // Reads exactly four digits of either case and moves from past them. code must be 0 on entry,
   // since the digits are shifted into it. The 16 marks a character that is no digit.
   static bool hex(const char*& from, const char* end, uint32_t& code)
   {
      if (end - from < 4)
         return false;
      for (int i = 0; i < 4; ++i) {
         const char c = *from++;
         const uint32_t digit = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                                : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                                : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                                       : 16;
         if (digit == 16)
            return false;
         code = code << 4 | digit;
      }
      return true;
   }

   // Writes one to four bytes and returns the place after them: 0xE9 becomes C3 A9. It does not
   // check for surrogates; the caller has joined or refused them before.
   static char* utf8(uint32_t code, char* at)
   {
      if (code < 0x80) {
         *at++ = char(code);
      }
      else if (code < 0x800) {
         *at++ = char(0xC0 | code >> 6);
         *at++ = char(0x80 | (code & 0x3F));
      }
      else if (code < 0x10000) {
         *at++ = char(0xE0 | code >> 12);
         *at++ = char(0x80 | (code >> 6 & 0x3F));
         *at++ = char(0x80 | (code & 0x3F));
      }
      else {
         *at++ = char(0xF0 | code >> 18);
         *at++ = char(0x80 | (code >> 12 & 0x3F));
         *at++ = char(0x80 | (code >> 6 & 0x3F));
         *at++ = char(0x80 | (code & 0x3F));
      }
      return at;
   }

   // Steps over one well-formed UTF-8 character of two to four bytes.
   bool skipCharacter()
   {
      const unsigned lead = byte(0);
      // Bounds for the byte after the lead. The narrower ranges keep out overlong forms (E0, F0),
      // surrogates (ED) and codes above 0x10FFFF (F4); the bytes after that one have the full
      // range.
      unsigned low = 0x80, high = 0xBF;
      std::size_t more = 0;
      if (lead >= 0xC2 && lead <= 0xDF)
         more = 1;
      else if (lead >= 0xE0 && lead <= 0xEF) {
         more = 2;
         low = lead == 0xE0 ? 0xA0 : 0x80;
         high = lead == 0xED ? 0x9F : 0xBF;
      }
      else if (lead >= 0xF0 && lead <= 0xF4) {
         more = 3;
         low = lead == 0xF0 ? 0x90 : 0x80;
         high = lead == 0xF4 ? 0x8F : 0xBF;
      }
      else
         return false;
      // The bytes left include the lead, so having only as many as should follow it means one too
      // few.
      if (std::size_t(end_ - p_) <= more)
         return false;
      for (std::size_t i = 1; i <= more; ++i) {
         const unsigned next = byte(i);
         if (next < low || next > high)
            return false;
         low = 0x80;
         high = 0xBF;
      }
      p_ += more + 1;
      return true;
   }

   Arena& arena_;
   const char* p_ = nullptr;
   const char* end_ = nullptr;
   std::vector<Member> pending_; // the members and elements of the open containers
   std::vector<Open> open_;
};

// A document the library read (a text the parser above refused) in nodes.
Node nodeFrom(const Json& j, Arena& arena)
{
   // Recurses once per level, which is why parseFrom turns deep texts away before it gets here.
   // Texts and names are copied, so the nodes do not depend on j afterwards.
   Node node;
   node.type = j.type();
   switch (j.type()) {
   case Json::value_t::boolean:
      node.boolean = j.get<bool>();
      break;
   case Json::value_t::number_integer:
      node.integer = j.get<int64_t>();
      break;
   case Json::value_t::number_unsigned:
      node.whole = j.get<uint64_t>();
      break;
   case Json::value_t::number_float:
      node.real = j.get<double>();
      break;
   case Json::value_t::string: {
      const std::string& s = j.get_ref<const std::string&>();
      node.text = arena.copy(s);
      node.size = uint32_t(s.size());
      break;
   }
   case Json::value_t::array: {
      // Room for the elements is taken before they are converted. The recursion may add blocks to
      // the arena, but this piece stays where it is.
      auto* elements = static_cast<Node*>(arena.take(j.size() * sizeof(Node)));
      for (std::size_t i = 0; i < j.size(); ++i)
         new (elements + i) Node(nodeFrom(j[i], arena));
      node.elements = elements;
      node.size = uint32_t(j.size());
      break;
   }
   case Json::value_t::object: {
      auto* members = static_cast<Member*>(arena.take(j.size() * sizeof(Member)));
      std::size_t i = 0;
      for (const auto& [name, value] : j.get_ref<const Json::object_t&>()) {
         new (members + i++) Member{arena.copy(name), uint32_t(name.size()), nodeFrom(value, arena)};
      }
      node.members = members;
      node.size = uint32_t(j.size());
      break;
   }
   default:
      node.type = Json::value_t::null;
      break;
   }
   return node;
}

// The node as the library's value, for writing and for the builder.
Json jsonOf(const Node& node)
{
   // Copies the whole subtree, one recursion per level, which kMaxDepth bounds for any parsed
   // document.
   switch (node.type) {
   case Json::value_t::boolean:
      return Json(node.boolean);
   case Json::value_t::number_integer:
      return Json(Json::number_integer_t(node.integer));
   case Json::value_t::number_unsigned:
      return Json(Json::number_unsigned_t(node.whole));
   case Json::value_t::number_float:
      return Json(node.real);
   case Json::value_t::string:
      return Json(std::string(node.text, node.size));
   case Json::value_t::array: {
      Json j = Json::array();
      Json::array_t& elements = j.get_ref<Json::array_t&>();
      elements.reserve(node.size);
      for (uint32_t i = 0; i < node.size; ++i)
         elements.push_back(jsonOf(node.elements[i]));
      return j;
   }
   case Json::value_t::object: {
      // Names are unique already: straight onto the map's vector.
      Json j = Json::object();
      auto& members = static_cast<Json::object_t::Container&>(j.get_ref<Json::object_t&>());
      members.reserve(node.size);
      for (uint32_t i = 0; i < node.size; ++i)
         members.emplace_back(std::string(node.members[i].name, node.members[i].nameSize), jsonOf(node.members[i].value));
      return j;
   }
   default:
      return Json();
   }
}

} // namespace

struct ElementAccess
{
   // A node that was not found makes no element, so the getters can pass on the result of a lookup
   // untested. document must be the owner of node, since the element's reference to it keeps the
   // node's memory alive.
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
   switch (nodeOf(node_).type) {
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
   const Node& j = nodeOf(node_);
   // A text uses size for its length in bytes, so only containers may report it as a count.
   return j.isObject() || j.isArray() ? j.size : 0;
}

// Null means there is no such child; a child that holds null gives an element of type eNull.
Zb::Ptr<Element> Element::getChild(int index) const
{
   return ElementAccess::make(document_, childAt(node_, index));
}

Zb::Ptr<Element> Element::getChild(const char* name) const
{
   return ElementAccess::make(document_, member(node_, name));
}

// Null for an absent member and for one that is no list. An empty list does give an element, with
// no children.
Zb::Ptr<Element> Element::getArray(const char* name) const
{
   const Node* j = member(node_, name);
   if (j && !j->isArray())
      noteWrongType(document_, j, name, "a list");
   return ElementAccess::make(document_, j && j->isArray() ? j : nullptr);
}

Zb::Ptr<Element> Element::getObject(const char* name) const
{
   const Node* j = member(node_, name);
   if (j && !j->isObject())
      noteWrongType(document_, j, name, "an object");
   return ElementAccess::make(document_, j && j->isObject() ? j : nullptr);
}

// Each child holds its own reference to the document, so the result may outlive this element.
Element::Children Element::getChildren() const
{
   Children children;
   const Node& j = nodeOf(node_);
   if (j.isArray()) {
      children.reserve(j.size);
      for (uint32_t i = 0; i < j.size; ++i)
         children.push_back(ElementAccess::make(document_, j.elements + i));
   }
   else if (j.isObject()) {
      children.reserve(j.size);
      for (uint32_t i = 0; i < j.size; ++i)
         children.push_back(ElementAccess::make(document_, &j.members[i].value));
   }
   return children;
}

LightweightString<char> Element::getName(int index) const
{
   const Member* found = memberAt(nodeOf(node_), index);
   if (!found)
      return LightweightString<char>();
   return LightweightString<char>(found->name, found->nameSize);
}

LightweightString<char> Element::getString(const char* name) const
{
   const Node* j = member(node_, name);
   if (j && !j->isString())
      noteWrongType(document_, j, name, "a text");
   return textOf(j);
}

// The view points into the document instead of copying, so it is good only while some element of
// that document is held.
std::string_view Element::getStringView(const char* name) const
{
   const Node* j = member(node_, name);
   if (!j || !j->isString()) {
      noteWrongType(document_, j, name, "a text");
      return std::string_view();
   }
   return std::string_view(j->text, j->size);
}

LightweightString<wchar_t> Element::getWString(const char* name) const
{
   const Node* j = member(node_, name);
   if (!j || !j->isString() || std::memchr(j->text, 0, j->size))
      // A 0 inside a text ends it: the narrow text reads what follows as 0s.
      return fromUTF8(getString(name));
   // Straight from the document, without a narrow copy.
   return fromUTF8(j->text, j->size);
}

bool Element::getBool(const char* name, bool defaultValue) const
{
   const Node* j = member(node_, name);
   if (j && j->type != Json::value_t::boolean)
      noteWrongType(document_, j, name, "true or false");
   return boolOf(j, defaultValue);
}

// Only a member of another type is noted in the log; intOf cuts fractions and limits large numbers
// without a word.
int64_t Element::getInt(const char* name, int64_t defaultValue) const
{
   const Node* j = member(node_, name);
   if (j && !j->isNumber())
      noteWrongType(document_, j, name, "a number");
   return intOf(j, defaultValue);
}

double Element::getDouble(const char* name, double defaultValue) const
{
   const Node* j = member(node_, name);
   if (j && !j->isNumber())
      noteWrongType(document_, j, name, "a number");
   return doubleOf(j, defaultValue);
}

// Unlike the getters, the has functions log nothing, so they suit a member that may hold one of
// several types.
bool Element::hasNum(const char* name) const
{
   const Node* j = member(node_, name);
   return j && j->isNumber();
}

bool Element::hasString(const char* name) const
{
   const Node* j = member(node_, name);
   return j && j->isString();
}

// A member holding null counts as present here, although getInt, getBool and their like give the
// default for it.
bool Element::has(const char* name) const
{
   return member(node_, name) != nullptr;
}

// Counts afresh on each call, and looks only at direct members.
unsigned Element::getNumStringAttribs() const
{
   const Node& j = nodeOf(node_);
   if (!j.isObject())
      return 0;
   unsigned n = 0;
   for (uint32_t i = 0; i < j.size; ++i)
      if (j.members[i].value.isString())
         ++n;
   return n;
}

// The as functions read this value itself rather than a member, and do not log a wrong type.
LightweightString<char> Element::asString() const
{
   return textOf(&nodeOf(node_));
}

LightweightString<wchar_t> Element::asWString() const
{
   return fromUTF8(asString());
}

bool Element::asBool(bool defaultValue) const
{
   return boolOf(&nodeOf(node_), defaultValue);
}

int64_t Element::asInt(int64_t defaultValue) const
{
   return intOf(&nodeOf(node_), defaultValue);
}

double Element::asDouble(double defaultValue) const
{
   return doubleOf(&nodeOf(node_), defaultValue);
}

// Indents by three spaces a level. The text is made anew from the nodes, so the spacing of the
// source and the spelling of its numbers are not kept: 1.50 comes out as 1.5.
std::string Element::toIndentedText() const
{
   return jsonOf(nodeOf(node_)).dump(3, ' ', false, Json::error_handler_t::replace);
}

LightweightString<char> Element::toText() const
{
   const std::string text = dumpOf(jsonOf(nodeOf(node_)));
   return LightweightString<char>(text.data(), unsigned(text.size()));
}

// Splits the indented text into its lines. A line end inside a JSON text does not split it, since
// the library writes it as an escape.
std::vector<LightweightString<wchar_t>> toStrings(const Zb::Ptr<Element>& element)
{
   std::vector<LightweightString<wchar_t>> lines;
   if (!element)
      return lines;
   const std::string text = element->toIndentedText();
   std::size_t start = 0;
   // The last line has no line end, so end becomes the size and start one more than that, which
   // stops the loop: {} gives one line.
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

// Tries the quick parser first and turns to the library when that refuses, which costs a second
// reading but yields a reason. An empty text gives null without a log line. source, when set,
// names the stored file in the log, here and later when a member has the wrong type.
Zb::Ptr<Element> parseFrom(const char* text, std::size_t length, const LightweightString<char>& source, bool quiet = false)
{
   if (!text || length == 0)
      return Zb::Ptr<Element>();
   Document* document = new Document(length);
   // Takes hold of the document at once, so that each early return lets go of it.
   Zb::Ptr<iObject> hold(document);
   document->source = source;
   // Sizes are kept in 32 bits: longer texts go to the library.
   if (length < (std::size_t(1) << 31) && Parser(document->arena).parse(text, length, document->root))
      return ElementAccess::make(hold, &document->root);
   // Refused: the library reads it again and gives the reason.
   if (tooDeep(text, length)) {
      if (!quiet)
         logFailure("nested too deeply", source);
      return Zb::Ptr<Element>();
   }
   Json json;
   DocumentBuilder builder(json);
   if (!Json::sax_parse(text, text + length, &builder)) {
      if (!quiet)
         logFailure(builder.error().c_str(), source);
      return Zb::Ptr<Element>();
   }
   // The library took what the quick parser did not, as with a text of 2 GiB or more. What the
   // first attempt left in the arena stays there unused until the document goes.
   document->root = nodeFrom(json, document->arena);
   return ElementAccess::make(hold, &document->root);
}

} // namespace

// A refusal is logged and gives null. The document carries no source, so members of the wrong type
// are not logged later.
Zb::Ptr<Element> parse(const char* text, std::size_t length)
{
   return parseFrom(text, length, LightweightString<char>());
}

Zb::Ptr<Element> parseQuietly(const char* text, std::size_t length)
{
   return parseFrom(text, length, LightweightString<char>(), true);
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
   // The used size marks the end of the text, so the buffer needs no closing 0.
   return parse(static_cast<const char*>(buffer->getBuffer()), buffer->getUsed());
}

// When nothing could be loaded this returns null and adds no log line of its own.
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
   // Logged here because parseFrom returns for an empty text without a word.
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
   // Stays set after the root is closed, so that a second root is refused and getOutput can tell a
   // finished document from one never begun.
   bool rootStarted = false;
   // Pointers into root. They stay good because only the innermost open container grows, so the
   // containers that hold the others do not move them.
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

   // The first container becomes the root, and its name is ignored; later ones go into the
   // innermost open container. The two stacks grow together, so a list gets a MemberSlots as well,
   // though it has no use for one.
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

   // object says which kind the caller means to close; a mismatch throws before either stack has
   // changed.
   void end(bool object)
   {
      if (open.empty() || open.back()->is_object() != object)
         misuse(object ? "JSON::Builder: endChild without an open object" : "JSON::Builder: endArray without an open array");
      open.pop_back();
      slots.pop_back();
   }

   // Puts value into the innermost open container and returns it where it now lies. A list ignores
   // name. In an object a name used before has its value replaced in place, and a null name counts
   // as the empty one.
   Json& insert(const char* name, Json value)
   {
      // Throws when nothing is open, so the root of a document can only be an object or a list.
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
   // A null pointer is written as an empty text, not as null; addNull writes that.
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
   // Widened without a sign, so 4000000000 is written as it is and not as a negative number.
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

// Copies the element's subtree, so its document may go away afterwards. A null element is written
// as null, which keeps the member present.
void Builder::add(const char* name, const Zb::Ptr<Element>& element)
{
   if (!element) {
      addNull(name);
      return;
   }
   state_->insert(name, jsonOf(nodeOf(ElementAccess::node(*element))));
}

LightweightString<wchar_t> Builder::getOutput() const
{
   // The library closes the brackets itself when writing, so the text of an unfinished document
   // would look complete; this throws instead.
   if (!state_->open.empty())
      State::misuse("JSON::Builder: getOutput with a container still open");
   // An untouched root would be written as null; a builder that was never started gives an empty
   // text instead.
   if (!state_->rootStarted)
      return LightweightString<wchar_t>();
   const std::string text = dumpOf(state_->root);
   return fromUTF8(LightweightString<char>(text.data(), unsigned(text.size())));
}

} // namespace JSON
