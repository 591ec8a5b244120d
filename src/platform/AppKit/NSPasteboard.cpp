/*
 * Stores what is copied or dragged, by type, in this process, and shares the general pasteboard's
 * text with the desktop through the display back end. Bytes and property lists sit in separate
 * maps, so a type set in one is not found through the other. The mutex guards both maps and the
 * change count, and is not held during calls to the back end.
 */
#include "platform/AppKit/NSPasteboard.h"

#include "platform/AppKit/DisplayBackEnd.h"
#include "platform/Foundation/NSThread.h"

#include <cstring>

const NSPasteboardType NSPasteboardTypeString = "public.utf8-plain-text";
const NSPasteboardType NSPasteboardTypePNG = "public.png";
const NSPasteboardType NSPasteboardTypeTIFF = "public.tiff";
const NSPasteboardType NSFilenamesPboardType = "NSFilenamesPboardType";

const NSPasteboardName NSPasteboardNameGeneral = "Apple CFPasteboard general";
const NSPasteboardName NSPasteboardNameDrag = "Apple CFPasteboard drag";

namespace {

bool isText(NSPasteboardType type)
{
   // Types are plain C strings, so the characters are compared, not the pointers.
   return std::strcmp(type, NSPasteboardTypeString) == 0;
}

} // namespace

NSPasteboard* NSPasteboard::generalPasteboard()
{
   static NSPasteboard* const pasteboard = new NSPasteboard;
   return pasteboard;
}

NSPasteboard* NSPasteboard::pasteboardWithName(NSPasteboardName name)
{
   if (!name)
      return nullptr;
   // As a std::string, the name is compared by its characters. Null has to be turned away first,
   // since a string cannot be built from it.
   const std::string wanted(name);
   if (wanted == NSPasteboardNameGeneral)
      return generalPasteboard();
   if (wanted == NSPasteboardNameDrag) {
      static NSPasteboard* const pasteboard = new NSPasteboard;
      return pasteboard;
   }
   return nullptr;
}

bool NSPasteboard::reachesDesktop() const
{
   // The dragging pasteboard, and any use from another thread, stays with the maps in memory.
   return this == generalPasteboard() && NSThread::isMainThread();
}

long NSPasteboard::clearContents()
{
   long count = 0;
   {
      std::lock_guard<std::mutex> hold(mutex_);
      representations_.clear();
      propertyLists_.clear();
      // The count is copied under the lock, so the caller gets the number of its own clear even if
      // another thread clears right after.
      count = ++changeCount_;
   }
   if (reachesDesktop())
      DisplayBackEnd::current().pasteboardCleared();
   return count;
}

bool NSPasteboard::setPropertyList(const std::vector<std::string>& list, NSPasteboardType type)
{
   if (!type)
      return false;
   std::lock_guard<std::mutex> hold(mutex_);
   // Replaces an earlier list of the same type. Adding contents leaves the change count alone;
   // only clearContents raises it.
   propertyLists_[type] = list;
   return true;
}

std::optional<std::vector<std::string>> NSPasteboard::propertyListForType(NSPasteboardType type) const
{
   if (!type)
      return std::nullopt;
   std::lock_guard<std::mutex> hold(mutex_);
   const auto at = propertyLists_.find(type);
   if (at == propertyLists_.end())
      return std::nullopt;
   return at->second;
}

bool NSPasteboard::setString(const std::string& text, NSPasteboardType type)
{
   // Text and data share one map, so stringForType also returns bytes stored by setData.
   return setData(text, type);
}

bool NSPasteboard::setData(const std::string& bytes, NSPasteboardType type)
{
   if (!type)
      return false;
   {
      std::lock_guard<std::mutex> hold(mutex_);
      representations_[type] = bytes;
   }
   if (isText(type) && reachesDesktop())
      DisplayBackEnd::current().pasteboardTextSet(bytes);
   return true;
}

std::optional<std::string> NSPasteboard::stringForType(NSPasteboardType type) const
{
   return dataForType(type);
}

std::optional<std::string> NSPasteboard::dataForType(NSPasteboardType type) const
{
   if (!type)
      return std::nullopt;
   std::optional<std::string> desktop;
   // The desktop is asked first. When the back end answers true, its result stands even if it
   // holds no text; otherwise the copy in memory is used.
   if (isText(type) && reachesDesktop() && DisplayBackEnd::current().desktopClipboardText(desktop))
      return desktop;
   std::lock_guard<std::mutex> hold(mutex_);
   const auto found = representations_.find(type);
   if (found == representations_.end())
      return std::nullopt;
   return found->second;
}

long NSPasteboard::changeCount() const
{
   std::lock_guard<std::mutex> hold(mutex_);
   return changeCount_;
}
