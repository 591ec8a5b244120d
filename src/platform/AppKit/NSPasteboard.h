#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

using NSPasteboardType = const char*;

extern const NSPasteboardType NSPasteboardTypeString; // UTF-8 plain text
extern const NSPasteboardType NSPasteboardTypePNG;
extern const NSPasteboardType NSPasteboardTypeTIFF;

// The general pasteboard: one item, in as many representations (types) as its writer gave,
// kept in this process. It does not reach the desktop's clipboard. Thread-safe.
class NSPasteboard
{
public:
   static NSPasteboard* generalPasteboard();

   // Empties the pasteboard; returns the new change count.
   long clearContents();
   // Adds one representation of the item; bytes are kept as given.
   bool setString(const std::string& text, NSPasteboardType type);
   bool setData(const std::string& bytes, NSPasteboardType type);
   // The representation of the given type; nothing when the item has none.
   std::optional<std::string> stringForType(NSPasteboardType type) const;
   std::optional<std::string> dataForType(NSPasteboardType type) const;
   long changeCount() const;

private:
   NSPasteboard() = default;

   mutable std::mutex mutex_;
   std::map<std::string, std::string> representations_;
   long changeCount_ = 0;
};
