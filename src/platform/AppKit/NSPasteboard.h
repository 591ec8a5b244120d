#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using NSPasteboardType = const char*;
using NSPasteboardName = const char*;

extern const NSPasteboardType NSPasteboardTypeString; // UTF-8 plain text
extern const NSPasteboardType NSPasteboardTypePNG;
extern const NSPasteboardType NSPasteboardTypeTIFF;
// A property list: the paths of files (dragging).
extern const NSPasteboardType NSFilenamesPboardType;

extern const NSPasteboardName NSPasteboardNameGeneral;
extern const NSPasteboardName NSPasteboardNameDrag;

// The general pasteboard: one item, in as many representations (types) as its writer gave,
// kept in this process. On a display its text is the desktop's clipboard: text set on the
// main thread is offered to other programs, and while another program holds the clipboard
// the text read on the main thread is that program's. The dragging pasteboard
// (NSPasteboardNameDrag) holds what the drag in progress carries. Thread-safe.
class NSPasteboard
{
public:
   static NSPasteboard* generalPasteboard();
   // The general or the dragging pasteboard; null for any other name.
   static NSPasteboard* pasteboardWithName(NSPasteboardName name);

   // Empties the pasteboard; returns the new change count.
   long clearContents();
   // Adds one representation of the item; bytes are kept as given.
   bool setString(const std::string& text, NSPasteboardType type);
   bool setData(const std::string& bytes, NSPasteboardType type);
   // The representation of the given type; nothing when the item has none.
   std::optional<std::string> stringForType(NSPasteboardType type) const;
   std::optional<std::string> dataForType(NSPasteboardType type) const;
   // Property lists (here: lists of texts, as NSFilenamesPboardType carries).
   bool setPropertyList(const std::vector<std::string>& list, NSPasteboardType type);
   std::optional<std::vector<std::string>> propertyListForType(NSPasteboardType type) const;
   long changeCount() const;

private:
   NSPasteboard() = default;
   // The general pasteboard, used on the main thread: the display's clipboard takes part.
   bool reachesDesktop() const;

   mutable std::mutex mutex_;
   std::map<std::string, std::string> representations_;
   std::map<std::string, std::vector<std::string>> propertyLists_;
   long changeCount_ = 0;
};
