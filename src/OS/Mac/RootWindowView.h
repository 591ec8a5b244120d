#pragma once

#include "OS/Mac/NSEventRedirector.h"
#include "OS/Ptr.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "platform/AppKit/NSDragging.h"
#include "platform/AppKit/NSTextInputClient.h"
#include "platform/AppKit/NSView.h"

#include <optional>
#include <vector>

class iFileHolder;

// The root window's content view: paints through the handler, routes all input through its
// translator, is the text-input client of the input method, takes files dropped from other
// applications and starts drags of files out of the editor. Main thread only.
class RootWindowView : public NSView,
                       public NSTextInputClient,
                       public NSDraggingSource,
                       public NSDraggingDestination,
                       public NSPasteboardItemDataProvider
{
public:
   explicit RootWindowView(NSRect frame);
   ~RootWindowView() override;

   NSEventRedirector& redirector() { return redirector_; }
   // The renderer of the paint in progress; empty outside a paint.
   const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer() const { return renderer_; }
   void setIMEEnabled(bool enabled) { textInput_.setAllowCharacterComposition(enabled); }
   const TextInputState& textInput() const { return textInput_; }

   // NSView
   void drawRect(NSRect dirty) override;
   // Adds the tracking area over the bounds and registers for dragged file names.
   void viewWillMoveToWindow(NSWindow* window) override;

   // NSResponder
   void mouseDown(NSEvent* event) override;
   void mouseUp(NSEvent* event) override;
   void mouseDragged(NSEvent* event) override;
   void rightMouseDown(NSEvent* event) override;
   void rightMouseUp(NSEvent* event) override;
   void rightMouseDragged(NSEvent* event) override;
   void otherMouseDown(NSEvent* event) override;
   void otherMouseUp(NSEvent* event) override;
   void otherMouseDragged(NSEvent* event) override;
   void mouseMoved(NSEvent* event) override;
   void scrollWheel(NSEvent* event) override;
   void mouseEntered(NSEvent* event) override;
   void mouseExited(NSEvent* event) override;
   void flagsChanged(NSEvent* event) override;
   void keyDown(NSEvent* event) override;
   void keyUp(NSEvent* event) override;
   bool acceptsFirstResponder() override { return true; }
   // Cursors are set explicitly by the application.
   void cursorUpdate(NSEvent*) override {}
   // deleteBackward: and deleteForward:, sent by the input method through doCommandBySelector.
   bool respondsToSelector(SEL selector) const override;
   void performSelector(SEL selector, NSObject* object) override;

   // NSTextInputClient
   void insertText(const NSStringOrAttributed& text, NSRange replacementRange) override;
   void setMarkedText(const NSStringOrAttributed& text, NSRange selectedRange, NSRange replacementRange) override;
   void unmarkText() override;
   bool hasMarkedText() const override;
   NSRange markedRange() const override;
   NSRange selectedRange() const override;
   std::vector<std::string> validAttributesForMarkedText() const override;
   NSUInteger characterIndexForPoint(NSPoint point) const override;
   NSRect firstRectForCharacterRange(NSRange range, NSRange* actualRange) const override;
   std::optional<NSAttributedString> attributedSubstringForProposedRange(NSRange range,
                                                                         NSRange* actualRange) const override;
   void doCommandBySelector(SEL selector) override;

   void deleteBackward(NSObject* sender);
   void deleteForward(NSObject* sender);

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
   NSEventRedirector redirector_;
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer_;
   TextInputState textInput_;
};
