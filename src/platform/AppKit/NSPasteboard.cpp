#include "platform/AppKit/NSPasteboard.h"

const NSPasteboardType NSPasteboardTypeString = "public.utf8-plain-text";
const NSPasteboardType NSPasteboardTypePNG = "public.png";
const NSPasteboardType NSPasteboardTypeTIFF = "public.tiff";

NSPasteboard* NSPasteboard::generalPasteboard()
{
   static NSPasteboard* const pasteboard = new NSPasteboard;
   return pasteboard;
}

long NSPasteboard::clearContents()
{
   std::lock_guard<std::mutex> hold(mutex_);
   representations_.clear();
   return ++changeCount_;
}

bool NSPasteboard::setString(const std::string& text, NSPasteboardType type)
{
   return setData(text, type);
}

bool NSPasteboard::setData(const std::string& bytes, NSPasteboardType type)
{
   if (!type)
      return false;
   std::lock_guard<std::mutex> hold(mutex_);
   representations_[type] = bytes;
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
