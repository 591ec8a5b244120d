#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

#include <vector>

using CookieVec = std::vector<Cookie>;

// A message file that another machine left in a project's "Messages" folder: a JSON object
// {"kind": 2, "narrow": "...", "text": "...", "items": ["E0000001", ...]}. Files come from
// elsewhere: read up to kMaxBytes; a file that is not such an object (or too large) makes an
// invalid message (kind 0, nothing else) and a log line naming it.
class EDITORPANELS_API FileMessage
{
public:
   static constexpr unsigned kMaxBytes = 64 * 1024;
   // The extension of message files, without its point.
   static const wchar_t* const fileExtension_;

   FileMessage() = default;
   // name: the file's name (UTF-8); path: its full path.
   FileMessage(const LightweightString<char>& name, const LightweightString<wchar_t>& path);
   // The same from the file's bytes (what a reader of any source uses).
   static FileMessage fromBytes(const LightweightString<char>& name, const char* bytes, size_t size);

   bool isValid() const { return valid_; }
   int getKind() const { return kind_; }
   const LightweightString<char>& getName() const { return name_; }
   const LightweightString<char>& getNarrowText() const { return narrow_; }
   const LightweightString<wchar_t>& getText() const { return text_; }
   const CookieVec& getItems() const { return items_; }

private:
   LightweightString<char> name_;
   bool valid_ = false;
   int kind_ = 0;
   LightweightString<char> narrow_;
   LightweightString<wchar_t> text_;
   CookieVec items_;
};
