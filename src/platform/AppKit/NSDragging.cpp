/*
 * Keeps the dragged items and their images alive by reference count, and reads the file paths out
 * of the items on demand. The drag source is stored without a reference.
 */
#include "platform/AppKit/NSDragging.h"

#include "platform/AppKit/NSImage.h"

NSDraggingItem::~NSDraggingItem()
{
   NSRelease(contents_);
}

void NSDraggingItem::setDraggingFrame(NSRect frame, NSImage* contents)
{
   frame_ = frame;
   // Retained first, so passing the image already held does not free it.
   NSRetain(contents);
   NSRelease(contents_);
   contents_ = contents;
}

NSDraggingSession::NSDraggingSession(std::vector<NSDraggingItem*> items, NSDraggingSource* source,
                                     NSPoint screenLocation)
   : items_(std::move(items)), source_(source), start_(screenLocation)
{
   for (NSDraggingItem* item : items_)
      NSRetain(item);
}

NSDraggingSession::~NSDraggingSession()
{
   for (NSDraggingItem* item : items_)
      NSRelease(item);
}

std::vector<std::string> NSDraggingSession::filenames() const
{
   std::vector<std::string> paths;
   // Null items and other URLs are skipped, so the result can be shorter than items().
   for (NSDraggingItem* item : items_)
      if (item && item->item().isFileURL())
         paths.push_back(item->item().path());
   return paths;
}
