#pragma once

#include "platform/Foundation/NSGeometry.h"
#include "platform/Foundation/NSObject.h"

class NSImage;

// Mouse cursors. The current cursor, the cursor stack and the hide count are the simulated
// window server's (WindowServer reads them back). Main thread only.
class NSCursor : public NSObject
{
public:
   // Retains the image (may be null). The hot spot counts from the image's top-left corner.
   NSCursor(NSImage* image, NSPoint hotSpot);
   ~NSCursor() override;

   // Which of the platform's stock cursors a cursor is; None for a cursor of an image.
   enum class Stock
   {
      None,
      Arrow,
      IBeam,
      OperationNotAllowed,
      DragCopy,
      ResizeLeftRight,
      ResizeUpDown,
      ResizeNorthEastSouthWest,
      ResizeNorthWestSouthEast
   };

   // The platform's stock cursors: shared objects that live as long as the process. They
   // carry no image; a display shows its own shapes for them.
   static NSCursor* arrowCursor();
   static NSCursor* IBeamCursor();
   static NSCursor* operationNotAllowedCursor();
   static NSCursor* dragCopyCursor();
   static NSCursor* resizeLeftRightCursor();
   static NSCursor* resizeUpDownCursor();
   // The diagonal window-resize cursors, which the platform keeps to itself under these names.
   static NSCursor* windowResizeNorthEastSouthWestCursor();
   static NSCursor* windowResizeNorthWestSouthEastCursor();

   // The cursor shown now (the arrow until another is set).
   static NSCursor* currentCursor();

   // Makes this the current cursor (retained while current).
   void set();
   // Pushes the current cursor and makes this one current.
   void push();
   // Makes the cursor pushed last current again; nothing when none was pushed.
   static void pop();
   void popCursor() { pop(); }

   // The platform counts: each hide needs its own unhide; an unhide with nothing hidden does
   // nothing.
   static void hide();
   static void unhide();

   NSImage* image() const { return image_; }
   NSPoint hotSpot() const { return hotSpot_; }
   Stock stock() const { return stock_; }

private:
   NSCursor(Stock stock, NSPoint hotSpot);

   NSImage* image_; // retained
   NSPoint hotSpot_;
   Stock stock_ = Stock::None;
};
