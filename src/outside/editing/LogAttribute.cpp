/*
 * Turns a JSON list of field definitions into LogAttribute objects and back, and numbers custom
 * attributes made at run time. load fetches the bytes and hands them to parse, which drives
 * DefinitionReader through nlohmann's SAX events; the reader gathers one object in item_, and emit
 * makes an attribute of it when that object closes. save writes the keys that the reader accepts,
 * so a key added on one side has to be added on the other.
 */
#include "outside/editing/LogAttribute.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/FileData.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/iMemHolder.h"

#include <iterator>
#include <limits>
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
   // Both statics are shared by all callers, so looking up a key and numbering it happen under one
   // lock.
   static std::mutex lock;
   static std::map<std::string, int32_t> types; // custom types start above the engine's own
   int32_t type = 0;
   {
      std::lock_guard<std::mutex> hold(lock);
      // The size is taken before the insertion: the first key gets 10000, the next 10001. A key
      // seen before keeps its number, as emplace leaves an existing entry alone. Numbers therefore
      // depend on the order in which keys are first used in this run.
      const auto inserted = types.emplace(key.c_str(), int32_t(10000 + types.size()));
      type = inserted.first->second;
   }
   // dataType becomes the field type and access the flags. The constructor takes no style or kind,
   // so those two are set afterwards.
   LogAttribute attribute(displayName, key, dataType, access, 0, eType(type));
   attribute.style_ = style;
   attribute.kind_ = kind;
   return attribute;
}

std::vector<LogAttribute> LogAttribute::load(const LightweightString<wchar_t>& path)
{
   const Zb::Ptr<iMemHolder> bytes = loadStoredFile(path, StoredFile::eMetadata);
   if (!bytes)
      return {};
   // The length comes from getUsed, so the buffer needs no terminating zero. The path goes along
   // only to name the file in log messages.
   return parse(std::string(static_cast<const char*>(bytes->getBuffer()), bytes->getUsed()), path);
}

namespace {

LightweightString<wchar_t> wide(const std::string& utf8)
{
   if (utf8.empty())
      return {};
   // Definitions are mostly ASCII: short ASCII texts are widened in one go.
   constexpr size_t kShort = 256;
   const size_t n = utf8.size();
   if (n <= kShort) {
      wchar_t widened[kShort];
      size_t i = 0;
      for (; i < n && static_cast<unsigned char>(utf8[i]) < 0x80; ++i)
         widened[i] = wchar_t(utf8[i]);
      // Reached with i == n only when every byte was below 0x80. One other byte ends the loop
      // early, and the whole text is then converted by fromUTF8.
      if (i == n)
         return LightweightString<wchar_t>(widened, unsigned(n));
   }
   return OS()->utils()->fromUTF8(utf8.data(), int(n));
}

// One number of the file as it was written: signed, unsigned or with a fraction.
struct Number
{
   enum Kind { eNone, eSigned, eUnsigned, eFloat } kind = eNone;
   int64_t i = 0;
   uint64_t u = 0;
   double f = 0;

   // As the key's type; fallback for no number, or a fraction that does not fit.
   template <class T> T as(T fallback) const
   {
      switch (kind) {
      case eSigned:
         return static_cast<T>(i);
      case eUnsigned:
         return static_cast<T>(u);
      case eFloat:
         // The range is tested before the cast because converting an out-of-range double to an
         // integer is undefined. NaN fails both comparisons and gives the fallback; 12.7 is cut to
         // 12.
         return f >= double(std::numeric_limits<T>::min()) && f <= double(std::numeric_limits<T>::max())
                   ? static_cast<T>(f)
                   : fallback;
      case eNone:
         break;
      }
      return fallback;
   }
};

// Reads a definitions file straight into attributes, without building the document first:
// a list of objects, each with texts "name" and "internal", numbers "type", "field",
// "flags", "width", "setting" and "logtypes", and a list "values" of objects with texts
// "value", "image" and "id". A key given twice counts as its last value; a key of another
// kind counts as absent, and so do values of kinds other than the ones named, which are
// passed over whole.
class DefinitionReader final : public nlohmann::json_sax<nlohmann::json>
{
public:
   explicit DefinitionReader(const LightweightString<wchar_t>& source) : source_(toUTF8(source)) {}

   std::vector<LogAttribute> attributes;

   bool null() override { return other(false); }
   bool boolean(bool) override { return other(true); }
   bool number_integer(number_integer_t value) override { return number({Number::eSigned, value, 0, 0}); }
   bool number_unsigned(number_unsigned_t value) override { return number({Number::eUnsigned, 0, value, 0}); }
   bool number_float(number_float_t value, const string_t&) override { return number({Number::eFloat, 0, 0, value}); }
   bool binary(binary_t&) override { return other(true); }

   bool string(string_t& value) override
   {
      if (skip_)
         return true;
      // No list is open yet, so the document itself is a bare text. Returning false makes
      // sax_parse stop and fail.
      if (levels_.empty())
         return false;
      if (std::string* field = textField())
         *field = std::move(value);
      else
         clearField();
      return true;
   }

   bool key(string_t& name) override
   {
      if (!skip_)
         key_ = std::move(name);
      return true;
   }

   bool start_object(std::size_t) override
   {
      if (skip_ || levels_.empty())
         return skipOrStop();
      switch (levels_.back()) {
      case eList:
         // A fresh item keeps members missing from this object from taking over the previous
         // object's values.
         item_ = Item();
         levels_.push_back(eItem);
         return true;
      case eValues:
         levels_.push_back(eValue);
         return true;
      default:
         clearField();
         // The object stands where none is expected. Counting starts at 1 for the object itself,
         // so the matching end brings it back to 0.
         skip_ = 1;
         return true;
      }
   }

   bool start_array(std::size_t) override
   {
      if (skip_)
         return skipOrStop();
      if (levels_.empty()) {
         levels_.push_back(eList);
         return true;
      }
      if (levels_.back() == eItem && key_ == "values") {
         // A repeated "values" replaces the earlier list instead of adding to it.
         item_.values.clear();
         item_.hasValues = true;
         levels_.push_back(eValues);
         return true;
      }
      clearField();
      skip_ = 1;
      return true;
   }

   bool end_object() override { return end(); }
   bool end_array() override { return end(); }

   bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
   // The containers being read, outermost first in levels_. Inside one entry of a "values" list
   // the stack is eList, eItem, eValues, eValue. Passed-over containers are not pushed; skip_
   // counts them.
   enum Level { eList, eItem, eValues, eValue };

   struct Item
   {
      std::string name, internal;
      Number type, field, flags, width, setting, logTypes;
      bool hasValues = false;
      std::vector<LogAttribute::ListItem> values;
   };

   // Where the current key's text goes, or null when the key takes no text at this level. "name"
   // counts only in an item, "image" only in a value.
   std::string* textField()
   {
      if (levels_.back() == eItem) {
         if (key_ == "name")
            return &item_.name;
         if (key_ == "internal")
            return &item_.internal;
      } else if (levels_.back() == eValue) {
         if (key_ == "value")
            return &valueText_;
         if (key_ == "image")
            return &imageText_;
         if (key_ == "id")
            return &idText_;
      }
      return nullptr;
   }

   Number* numberField()
   {
      if (levels_.back() != eItem)
         return nullptr;
      // Pairs each numeric key with its member of Item. A new numeric key needs a row here, a
      // member in Item and its use in emit.
      static const std::pair<const char*, Number Item::*> kNumbers[] = {
         {"type", &Item::type},   {"field", &Item::field},     {"flags", &Item::flags},
         {"width", &Item::width}, {"setting", &Item::setting}, {"logtypes", &Item::logTypes}};
      for (const auto& [name, member] : kNumbers)
         if (key_ == name)
            return &(item_.*member);
      return nullptr;
   }

   // The current key holds a value of a kind it does not take: it counts as absent, and a
   // file's reader learns which member it was (null aside, which stands for absent).
   void clearField(bool note = true)
   {
      // Unknown keys stay false and are passed over without a log line.
      bool known = true;
      if (std::string* text = textField())
         text->clear();
      else if (Number* n = numberField())
         *n = Number();
      else if (levels_.back() == eItem && key_ == "values") {
         item_.values.clear();
         item_.hasValues = false;
      } else
         known = false;
      if (known && note && !source_.empty())
         Log("Stored file %s: \"%s\" is of the wrong type; its default is used\n", source_.c_str(), key_.c_str());
   }

   bool number(const Number& value)
   {
      if (skip_)
         return true;
      if (levels_.empty())
         return false;
      if (Number* n = numberField())
         *n = value;
      else
         clearField();
      return true;
   }

   bool other(bool note)
   {
      if (skip_)
         return true;
      if (levels_.empty())
         return false;
      clearField(note);
      return true;
   }

   // Inside a passed-over value, one level deeper; a document that is no list stops.
   bool skipOrStop()
   {
      if (levels_.empty())
         return false;
      ++skip_;
      return true;
   }

   bool end()
   {
      if (skip_) {
         --skip_;
         return true;
      }
      // The parser has already checked that brackets match, so the level alone tells what was
      // closed. Closing eList or eValues needs nothing beyond the pop.
      const Level done = levels_.back();
      levels_.pop_back();
      if (done == eItem)
         emit();
      else if (done == eValue) {
         item_.values.push_back(LogAttribute::ListItem{wide(valueText_), wide(imageText_),
                                                       LightweightString<char>(idText_.data(), unsigned(idText_.size()))});
         // These texts are reused for the next value; without clearing, one that has no "image"
         // would get the image of the value before it.
         valueText_.clear();
         imageText_.clear();
         idText_.clear();
      }
      return true;
   }

   void emit()
   {
      LogAttribute& attribute = attributes.emplace_back(
         UIString(wide(item_.name)), LightweightString<char>(item_.internal.data(), unsigned(item_.internal.size())),
         item_.field.as<int32_t>(0), item_.flags.as<uint32_t>(0u), item_.width.as<int32_t>(0),
         LogAttribute::eType(item_.type.as<int32_t>(0)));
      // With "logtypes" absent or unusable, every bit is set. save leaves the key out for exactly
      // that value, so it survives a round trip.
      attribute.setApplicableTypes(item_.logTypes.as<uint32_t>(~0u));
      attribute.setSetting(item_.setting.as<int32_t>(0));
      // Allowed values are set only when the file gave a list, which may be empty. The list can be
      // moved out because the next object starts with a new Item.
      if (item_.hasValues)
         attribute.setAllowedValues(std::move(item_.values));
   }

   LightweightString<char> source_;
   std::vector<Level> levels_;
   // Open containers within a passed-over value; 0 while reading normally. For "name": {"a": [1]}
   // it goes 1, 2, 1, 0, and keys and plain values met above 0 are ignored.
   int skip_ = 0;
   std::string key_;
   Item item_;
   std::string valueText_, imageText_, idText_;
};

} // namespace

std::vector<LogAttribute> LogAttribute::parse(const std::string& fileText, const LightweightString<wchar_t>& source)
{
   DefinitionReader reader(source);
   // Fails on malformed JSON as well as on a document that is no list. Attributes finished before
   // the failure are dropped with the reader, so callers get the whole list or an empty one.
   if (!nlohmann::json::sax_parse(fileText, &reader)) {
      if (!source.empty())
         Log("Stored file %s not read: not a list of field definitions\n", toUTF8(source).c_str());
      return {};
   }
   // A member of a local object is not moved implicitly on return; without std::move the vector
   // would be copied.
   return std::move(reader.attributes);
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
      // An empty list is not written, so the reader later finds no "values" key and leaves the
      // attribute's allowed values unset.
      if (!attribute.allowedValues_.empty()) {
         nlohmann::json values = nlohmann::json::array();
         for (const ListItem& value : attribute.allowedValues_)
            values.push_back(
               {{"value", toUTF8(value.value).c_str()}, {"image", toUTF8(value.thumbnail).c_str()}, {"id", value.extra.c_str()}});
         item["values"] = std::move(values);
      }
      list.push_back(std::move(item));
   }
   // The list is dumped to memory first and handed over in one piece; the result is that of
   // writeText.
   return EditingFiles::writeText(path, LightweightString<char>(list.dump().c_str()));
}
