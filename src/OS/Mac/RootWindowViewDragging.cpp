// The file drag-and-drop side of the root window's view: files dropped from other applications,
// and files dragged out of the editor.
#include "OS/Mac/DragManager.h"
#include "OS/Mac/RootWindowView.h"
#include "OS/iFileHolder.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSCursor.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSImage.h"
#include "platform/AppKit/NSWorkspace.h"
#include "platform/Foundation/NSURL.h"

#include <string>

namespace {

// A path holding the separator is handed over as its file address, whose percent-encoding
// leaves no '|' in it: receivers split the list at '|' and read an item that begins with
// "file://" as an address. Ordinary paths, which begin with '/', stay as they are.
std::string dropItem(const std::string& path)
{
   if (path.find('|') == std::string::npos)
      return path;
   return NSURL::fileURLWithPath(path).absoluteString();
}

} // namespace

// Destination ----------------------------------------------------------------------------------

NSDragOperation RootWindowView::draggingEntered(NSDraggingInfo*)
{
   return NSDragOperationCopy;
}

NSDragOperation RootWindowView::draggingUpdated(NSDraggingInfo*)
{
   return NSDragOperationCopy;
}

void RootWindowView::draggingExited(NSDraggingInfo*)
{
}

bool RootWindowView::prepareForDragOperation(NSDraggingInfo* info)
{
   // Only drags from other applications: a drag started here has a source in this process.
   return info && info->draggingSource() == nullptr;
}

bool RootWindowView::performDragOperation(NSDraggingInfo* info)
{
   FileDragDropEvent event;
   NSPasteboard* pasteboard = info ? info->draggingPasteboard() : nullptr;
   if (pasteboard) {
      const std::vector<std::string> paths =
         pasteboard->propertyListForType(NSFilenamesPboardType).value_or(std::vector<std::string>());
      for (const std::string& path : paths) {
         if (!event.files_.empty())
            event.files_.push_back(L'|');
         const std::string item = dropItem(path);
         const LightweightString<wchar_t> text = OS()->utils()->fromUTF8(item.c_str(), int(item.size()));
         event.files_.append(text.c_str(), text.length());
      }
   }
   if (info) {
      const NSPoint location = info->draggingLocation();
      event.position_ = XY<int>(int(location.x), int(location.y));
   }
   redirector().dropFiles(event);
   return true;
}

void RootWindowView::updateDraggingItemsForDrag(NSDraggingInfo*)
{
}

// Source ---------------------------------------------------------------------------------------

NSDragOperation RootWindowView::draggingSessionSourceOperationMaskForDraggingContext(NSDraggingSession*,
                                                                                     NSDraggingContext context)
{
   return context == NSDraggingContextOutsideApplication ? NSDragOperationCopy : NSDragOperationNone;
}

void RootWindowView::draggingSessionWillBeginAtPoint(NSDraggingSession*, NSPoint)
{
   NSCursor::dragCopyCursor()->push();
}

void RootWindowView::draggingSessionEndedAtPoint(NSDraggingSession*, NSPoint, NSDragOperation)
{
   NSCursor::pop();
   DragManager* manager = DragManager::instance();
   manager->removeReleaseTap();
   manager->theOne.clear();
}

void RootWindowView::pasteboardProvideDataForType(NSPasteboard*, NSPasteboardItem*, NSPasteboardType)
{
}

void RootWindowView::dragFiles(const std::vector<Zb::Ptr<iFileHolder>>& files)
{
   DragManager* manager = DragManager::instance();
   if (&manager->theOne != &files)
      manager->theOne = files;
   // Without a tap the drag goes on, only without the wait at the release.
   manager->installReleaseTap();

   const NSPoint mouse = NSEvent::mouseLocation();
   std::vector<NSDraggingItem*> items;
   for (const Zb::Ptr<iFileHolder>& holder : manager->theOne) {
      if (!holder)
         continue;
      const LightweightString<char> path = OS()->utils()->toUTF8(holder->getFileName());
      auto* item = new NSDraggingItem(NSURL::fileURLWithPath(path.c_str()));
      if (NSImage* icon = NSWorkspace::sharedWorkspace()->iconForFile(path.c_str()))
         item->setDraggingFrame(NSRect{mouse, icon->size()}, icon);
      else
         item->setDraggingFrame(NSMakeRect(0, 0, 10, 10), nullptr);
      items.push_back(item);
   }

   NSEvent* press = NSEvent::mouseEventWithType(NSEventTypeLeftMouseDown, mouse, 0, 0, 0, nullptr, 0, 1, 0);
   beginDraggingSessionWithItems(items, press, this);
   press->release();
   for (NSDraggingItem* item : items)
      item->release();
}
