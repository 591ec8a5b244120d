#pragma once

#include "OS/Mac/InputView.h"
#include "OS/Ptr.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "platform/AppKit/NSDragging.h"
#include "platform/AppKit/NSView.h"

#include <vector>

class iFileHolder;

// The root window's content view: paints through the handler, routes all input (the other
// mouse buttons too) through its translator, is the text-input client of the input method,
// takes files dropped from other applications and starts drags of files out of the editor.
// Main thread only.
class RootWindowView : public InputView<NSView>,
                       public NSDraggingSource,
                       public NSDraggingDestination,
                       public NSPasteboardItemDataProvider
{
public:
   explicit RootWindowView(NSRect frame);
   ~RootWindowView() override;

   // The renderer of the paint in progress; empty outside a paint.
   const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer() const { return renderer_; }

   // NSView
   void drawRect(NSRect dirty) override;
   // Adds the tracking area over the bounds and registers for dragged file names.
   void viewWillMoveToWindow(NSWindow* window) override;

   // NSResponder, besides the input all input views take
   void otherMouseDown(NSEvent* event) override;
   void otherMouseUp(NSEvent* event) override;
   void otherMouseDragged(NSEvent* event) override;
   // Cursors are set explicitly by the application.
   void cursorUpdate(NSEvent*) override {}

   // Dragging destination (defined with the drag-out code).
   NSDragOperation draggingEntered(NSDraggingInfo* info) override;
   NSDragOperation draggingUpdated(NSDraggingInfo* info) override;
   void draggingExited(NSDraggingInfo* info) override;
   bool prepareForDragOperation(NSDraggingInfo* info) override;
   bool performDragOperation(NSDraggingInfo* info) override;
   void updateDraggingItemsForDrag(NSDraggingInfo* info) override;

   // Dragging source (defined with the drag-out code).
   NSDragOperation draggingSessionSourceOperationMaskForDraggingContext(NSDraggingSession* session,
                                                                        NSDraggingContext context) override;
   void draggingSessionWillBeginAtPoint(NSDraggingSession* session, NSPoint screenPoint) override;
   void draggingSessionEndedAtPoint(NSDraggingSession* session, NSPoint screenPoint,
                                    NSDragOperation operation) override;
   void pasteboardProvideDataForType(NSPasteboard* pasteboard, NSPasteboardItem* item,
                                     NSPasteboardType type) override;

   // Starts dragging the holders' files out of the window (defined with the drag-out code).
   void dragFiles(const std::vector<Zb::Ptr<iFileHolder>>& files);

private:
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer_;
};
