#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A log (metadata) attribute of the editing engine. It is identified by its type number
// alone: every custom attribute has a type of its own, so two attributes of one type are
// the same attribute whatever their names.
class EDITING_API LogAttribute
{
public:
   enum eType : int32_t
   {
      eNoType = 0,
      eFirstCustomType = 10000 // custom attributes have types from here on
   };

   // Bits of the flags word.
   enum : uint32_t
   {
      eSearchable = 1,
      eEditable = 2
   };

   explicit LogAttribute(eType type = eNoType);
   LogAttribute(eType type, const UIString& displayName, const LightweightString<char>& internalName);
   // An attribute described by the caller: its field type (how values are entered and
   // shown), flags word and column width in characters.
   LogAttribute(const UIString& displayName, const LightweightString<char>& internalName, int32_t fieldType, uint32_t flags,
                int32_t width, eType type);

   // One allowed value of a field with a list of choices.
   struct ListItem
   {
      LightweightString<wchar_t> value;
      LightweightString<wchar_t> thumbnail;
      LightweightString<char> extra;
      bool operator==(const ListItem&) const = default;
   };

   // Whether the attribute is a custom one (of a project's definitions or a repository's
   // configuration) rather than one of the engine's own.
   bool isCustomAttribute() const { return type_ >= eFirstCustomType; }
   // Whether the attribute applies to items of a log type: its word of log types (every type
   // unless a definition names some) has the type's bit.
   bool isApplicableTo(int32_t logType) const { return (logTypes_ & uint32_t(logType)) != 0; }
   void setApplicableTypes(uint32_t logTypes) { logTypes_ = logTypes; }

   // A custom attribute of a media repository's configuration, keyed by key: its data type
   // (a value-kind letter, or 'W'/'w' for a multi-/single-choice list), presentation style,
   // access (flags: 3 editable, 1 read only) and kind. Each key gets a type of its own for
   // the life of the process, the same type every time it is made.
   static LogAttribute makeCustom(const UIString& displayName, const LightweightString<char>& key, int32_t dataType,
                                  int32_t style, uint32_t access, int32_t kind);

   // The values a choice-list attribute allows; empty for free text.
   const std::vector<ListItem>& getAllowedValues() const { return allowedValues_; }
   void setAllowedValues(const std::vector<ListItem>& values) { allowedValues_ = values; }
   void setAllowedValues(std::vector<ListItem>&& values) { allowedValues_ = std::move(values); }
   int32_t getStyle() const { return style_; }
   int32_t getKind() const { return kind_; }

   eType getType() const { return type_; }
   void setType(eType type) { type_ = type; }
   const UIString& getDisplayName() const { return displayName_; }
   void setDisplayName(const UIString& name) { displayName_ = name; }
   // The attribute's identifier.
   const LightweightString<char>& getInternalName() const { return internalName_; }
   void setInternalName(const LightweightString<char>& name) { internalName_ = name; }
   int32_t getFieldType() const { return fieldType_; }
   void setFieldType(int32_t fieldType) { fieldType_ = fieldType; }
   // A further setting word of the engine's, stored with the attribute.
   int32_t getSetting() const { return setting_; }
   void setSetting(int32_t setting) { setting_ = setting; }
   uint32_t getFlags() const { return flags_; }
   void setFlags(uint32_t flags) { flags_ = flags; }
   int32_t getWidth() const { return width_; }

   // The attributes of a definitions file (a JSON array of {"name", "internal", "type",
   // "field", "flags", "width", and optionally "logtypes", the word of log types the
   // attribute applies to, "setting", and "values", the allowed values as {"value",
   // "image", "id"}); empty when the file is missing, refused as a stored metadata file
   // (loadStoredFile) or not such a file. A member of another kind reads as absent, with a
   // log line naming the file and the member.
   static std::vector<LogAttribute> load(const LightweightString<wchar_t>& path);
   // The same from the text of such a file; source names the file in the log lines (none
   // when empty).
   static std::vector<LogAttribute> parse(const std::string& text, const LightweightString<wchar_t>& source = {});
   // Writes attributes in the form load reads, whole (a reader never sees half a file);
   // false when the file cannot be written.
   static bool save(const LightweightString<wchar_t>& path, const std::vector<LogAttribute>& attributes);

   bool operator==(const LogAttribute& other) const { return type_ == other.type_; }
   bool operator!=(const LogAttribute& other) const { return type_ != other.type_; }
   bool operator<(const LogAttribute& other) const { return type_ < other.type_; }

private:
   eType type_;
   UIString displayName_;
   LightweightString<char> internalName_;
   int32_t fieldType_ = 0;
   uint32_t flags_ = 0;
   int32_t width_ = 0;
   int32_t style_ = 0;
   int32_t kind_ = 0;
   int32_t setting_ = 0;
   uint32_t logTypes_ = ~0u;
   std::vector<ListItem> allowedValues_;
};
