#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/StdAllocator.h"
#include "outside/utility/FileData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class iMemHolder;

// JSON documents of the utility services. Texts are UTF-8; members of an object keep the
// order of the document they were read from or built in.
namespace JSON {

// One value of a parsed document: an object, array, text, number, boolean or null.
// Elements are read-only and safe to read from several threads. A child shares the
// document of the element it came from, so it stays valid after its parent is released.
// Lookups by name give the first member of that name; an absent member, or one of
// another type, gives an empty text, the default, false or a null element. In a document
// read from a stored file, a member of another type (null aside) also logs a line naming
// the file and the member.
class UTILITY_API Element : public iObject
{
public:
   enum eType
   {
      eNull = 0,
      eBool = 1,
      eNumber = 2,
      eString = 3,
      eArray = 4,
      eObject = 5
   };

   using Children = std::vector<Zb::Ptr<Element>, StdAllocator<Zb::Ptr<Element>>>;

   ~Element() override;

   eType getType() const;
   bool isObject() const { return getType() == eObject; }
   bool isArray() const { return getType() == eArray; }

   // Members of an object in order, elements of an array; 0 for other values.
   unsigned getNumChildren() const;
   // The index-th member value or array element; null past the end.
   Zb::Ptr<Element> getChild(int index) const;
   Zb::Ptr<Element> getChild(const char* name) const;
   // The member when it is an array, or an object; null otherwise.
   Zb::Ptr<Element> getArray(const char* name) const;
   Zb::Ptr<Element> getObject(const char* name) const;
   Children getChildren() const;
   // The name of the index-th member of an object; empty for arrays and past the end.
   LightweightString<char> getName(int index) const;

   // Members of an object, by name.
   LightweightString<char> getString(const char* name) const;
   LightweightString<wchar_t> getWString(const char* name) const;
   // The member's text where it lies in the document, without a copy: every byte of it, a 0
   // included (getString reads the bytes behind a 0 as 0s). Valid while any handle of the
   // document lives.
   std::string_view getStringView(const char* name) const;
   bool getBool(const char* name, bool defaultValue) const;
   // Numbers out of range of the result are clamped; fractions are cut towards zero.
   int64_t getInt(const char* name, int64_t defaultValue = 0) const;
   double getDouble(const char* name, double defaultValue = 0) const;
   bool hasNum(const char* name) const;
   bool hasString(const char* name) const;
   bool has(const char* name) const;
   // How many members of an object hold text.
   unsigned getNumStringAttribs() const;

   // The element's own value, with the same rules as the member lookups.
   LightweightString<char> asString() const;
   LightweightString<wchar_t> asWString() const;
   bool asBool(bool defaultValue = false) const;
   int64_t asInt(int64_t defaultValue = 0) const;
   double asDouble(double defaultValue = 0) const;

   // The element written as compact JSON text.
   LightweightString<char> toText() const;
   // The element written as JSON text indented by three blanks per level, lines ended by
   // '\n' (none after the last).
   std::string toIndentedText() const;

private:
   friend struct ElementAccess;
   // node: a value inside the document, which the element keeps alive.
   Element(const Zb::Ptr<iObject>& document, const void* node);

   Zb::Ptr<iObject> document_;
   const void* node_;
};

// The element of a whole JSON text; null, with one log line, when the text is not JSON.
UTILITY_API Zb::Ptr<Element> parse(const char* text, std::size_t length);
UTILITY_API Zb::Ptr<Element> parse(const LightweightString<char>& text);
UTILITY_API Zb::Ptr<Element> parse(const LightweightString<wchar_t>& text);
// The used bytes of the block; null for an empty block.
UTILITY_API Zb::Ptr<Element> parse(const Zb::Ptr<iMemHolder>& buffer);
// The same without the log line: for a text that may well not be JSON (the body of a
// refused HTTP request), whose caller reports it itself.
UTILITY_API Zb::Ptr<Element> parseQuietly(const char* text, std::size_t length);
// A stored file of that kind, read with loadStoredFile; null when it is missing, refused or
// not JSON (all but a missing file with a log line naming it).
UTILITY_API Zb::Ptr<Element> parseFile(const LightweightString<wchar_t>& path, StoredFile kind);
// The text of the stored file at path, read by the caller: parse, with the log lines of a
// file read by parseFile.
UTILITY_API Zb::Ptr<Element> parseStored(const char* text, std::size_t length, const LightweightString<wchar_t>& path);
// The lines of the element's indented text (toIndentedText); none for a null element.
UTILITY_API std::vector<LightweightString<wchar_t>> toStrings(const Zb::Ptr<Element>& element);

// Writes a JSON document from the outside in. startChild and startArray open a container:
// at the top it is the document's root (the name is ignored), inside an object a member of
// that name, inside an array an unnamed element. add writes one member (inside an array the
// name is ignored). Every container must be closed before getOutput; misuse (closing what
// is not open, a second root) is a broken invariant and throws Zb::Exception::RuntimeError.
// One builder per thread.
class UTILITY_API Builder
{
public:
   Builder();
   ~Builder();
   Builder(const Builder&) = delete;
   Builder& operator=(const Builder&) = delete;

   void startChild(const char* name);
   void endChild();
   void startArray(const char* name);
   void endArray();

   void add(const char* name, const char* text);
   void add(const char* name, const wchar_t* text);
   void add(const char* name, const LightweightString<char>& text);
   void add(const char* name, const LightweightString<wchar_t>& text);
   void add(const char* name, bool value);
   void add(const char* name, int32_t value);
   void add(const char* name, uint32_t value);
   void add(const char* name, int64_t value);
   void add(const char* name, double value);
   // A null member.
   void addNull(const char* name);
   // A copy of a parsed element; a null handle adds null.
   void add(const char* name, const Zb::Ptr<Element>& element);

   // The document as compact JSON text.
   LightweightString<wchar_t> getOutput() const;

private:
   struct State;
   State* state_;
};

// An object that writes itself into a builder and reads itself back from an element.
class iPersistable : public iObject
{
public:
   virtual void write(Builder& builder) const = 0;
   // False when the element does not hold the object.
   virtual bool read(const Zb::Ptr<Element>& element) = 0;
};

} // namespace JSON
