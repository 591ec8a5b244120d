#pragma once

#include "OS/Mac/CocoaImage.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/iHostImage.h"
#include "OS/iMouseCursor.h"
#include "platform/AppKit/NSCursor.h"

#include <string>

// A pointer shape over a platform cursor: from the toolkit's own image, or a stock shape found
// among the platform's cursor images; a resize shape whose image file is missing is the
// platform's own resize cursor, any other shape without an image the arrow.
class MouseCursor : public iMouseCursor
{
public:
   // The image cursor; the image is kept for the cursor's life. Anything but a CocoaImage
   // gives the arrow.
   static Zb::Ptr<iMouseCursor> create(Zb::Ptr<iHostImage> image, const XY<int>& hotSpot);
   static Zb::Ptr<iMouseCursor> create(iMouseCursor::eStockCursor kind);

   ~MouseCursor() override;
   MouseCursor(const MouseCursor&) = delete;
   MouseCursor& operator=(const MouseCursor&) = delete;

   // Main thread.
   void makeCurrent();

   NSCursor* getCursor() const { return cursor_; }
   const Zb::Ptr<CocoaImage>& getImage() const { return image_; }

   // The image file of a resize kind: in the first folder, else in the second one; empty for
   // other kinds or when neither folder has it.
   static std::string findStockCursorFile(iMouseCursor::eStockCursor kind);
   // The two folders that hold the stock cursor images, the platform's by default. Folders
   // end with "/".
   static void setStockCursorFolders(const std::string& first, const std::string& second);

private:
   // Takes over one reference to the cursor.
   MouseCursor(Zb::Ptr<CocoaImage> image, NSCursor* cursor);

   Zb::Ptr<CocoaImage> image_;
   NSCursor* cursor_ = nullptr;
};
