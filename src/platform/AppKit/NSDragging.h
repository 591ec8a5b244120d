#pragma once

#include "platform/AppKit/NSPasteboard.h"
#include "platform/Foundation/NSGeometry.h"
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSURL.h"

#include <vector>

class NSImage;
class NSPasteboardItem;
class NSWindow;

using NSDragOperation = NSUInteger;

enum : NSDragOperation
{
   NSDragOperationNone = 0,
   NSDragOperationCopy = 1,
   NSDragOperationLink = 2,
   NSDragOperationGeneric = 4,
   NSDragOperationPrivate = 8,
   NSDragOperationMove = 16,
   NSDragOperationDelete = 32,
   NSDragOperationEvery = ~NSUInteger(0)
};

enum NSDraggingContext : NSInteger
{
   NSDraggingContextOutsideApplication = 0,
   NSDraggingContextWithinApplication = 1
};

// One dragged thing: here a file URL, written to the dragging pasteboard as its path.
class NSDraggingItem : public NSObject
{
public:
   explicit NSDraggingItem(const NSURL& pasteboardWriter) : writer_(pasteboardWriter) {}
   ~NSDraggingItem() override;

   const NSURL& item() const { return writer_; }
   // The frame in the source view's coordinates (or screen coordinates, as the caller means
   // them); the contents are retained and may be null.
   void setDraggingFrame(NSRect frame, NSImage* contents);
   NSRect draggingFrame() const { return frame_; }
   NSImage* imageContents() const { return contents_; }

private:
   NSURL writer_;
   NSRect frame_;
   NSImage* contents_ = nullptr; // retained
};

class NSDraggingSource;

// A drag started by this process (NSView::beginDraggingSessionWithItems). Owned by the window
// server until it ends.
class NSDraggingSession : public NSObject
{
public:
   NSDraggingSession(std::vector<NSDraggingItem*> items, NSDraggingSource* source, NSPoint screenLocation);
   ~NSDraggingSession() override;

   const std::vector<NSDraggingItem*>& items() const { return items_; }
   NSDraggingSource* source() const { return source_; }
   NSPoint startLocation() const { return start_; }
   // The file paths of the items, as a destination reads them (NSFilenamesPboardType).
   std::vector<std::string> filenames() const;

private:
   std::vector<NSDraggingItem*> items_; // retained
   NSDraggingSource* source_;
   NSPoint start_;
};

// The source side of a drag. Not retained by the session.
class NSDraggingSource
{
public:
   virtual ~NSDraggingSource() = default;
   virtual NSDragOperation draggingSessionSourceOperationMaskForDraggingContext(NSDraggingSession* session,
                                                                               NSDraggingContext context) = 0;
   virtual void draggingSessionWillBeginAtPoint(NSDraggingSession*, NSPoint) {}
   virtual void draggingSessionEndedAtPoint(NSDraggingSession*, NSPoint, NSDragOperation) {}
};

// What a destination learns of a drag over it.
class NSDraggingInfo
{
public:
   NSDraggingInfo(NSPasteboard* pasteboard, NSPoint location, NSDraggingSource* source, NSDragOperation mask,
                  NSWindow* window)
      : pasteboard_(pasteboard), location_(location), source_(source), mask_(mask), window_(window)
   {
   }

   NSPasteboard* draggingPasteboard() const { return pasteboard_; }
   // In the destination window's base coordinates.
   NSPoint draggingLocation() const { return location_; }
   // Null when the drag comes from another application.
   NSDraggingSource* draggingSource() const { return source_; }
   NSDragOperation draggingSourceOperationMask() const { return mask_; }
   NSWindow* draggingDestinationWindow() const { return window_; }

private:
   NSPasteboard* pasteboard_;
   NSPoint location_;
   NSDraggingSource* source_;
   NSDragOperation mask_;
   NSWindow* window_;
};

// The destination side: a view registered for dragged types. The defaults are the platform's
// for a destination that does not implement the message.
class NSDraggingDestination
{
public:
   virtual ~NSDraggingDestination() = default;
   virtual NSDragOperation draggingEntered(NSDraggingInfo*) { return NSDragOperationNone; }
   virtual NSDragOperation draggingUpdated(NSDraggingInfo*) { return NSDragOperationNone; }
   virtual void draggingExited(NSDraggingInfo*) {}
   virtual bool prepareForDragOperation(NSDraggingInfo*) { return true; }
   virtual bool performDragOperation(NSDraggingInfo*) { return false; }
   virtual void concludeDragOperation(NSDraggingInfo*) {}
   virtual void updateDraggingItemsForDrag(NSDraggingInfo*) {}
};

// Lazily provided pasteboard data. The simulation never asks: its items carry file URLs.
class NSPasteboardItemDataProvider
{
public:
   virtual ~NSPasteboardItemDataProvider() = default;
   virtual void pasteboardProvideDataForType(NSPasteboard* pasteboard, NSPasteboardItem* item,
                                             NSPasteboardType type) = 0;
};
