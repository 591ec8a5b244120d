#pragma once

#include "platform/Foundation/NSGeometry.h"
#include "platform/Foundation/NSObject.h"

#include <cstdint>
#include <vector>

class NSView;

// The application's dock icon. It starts with a plain content view of its size, so that
// views can be added to it; display() draws the content view's tree into the tile's own
// bitmap (as a window draws, see NSView) and counts the displays. Main thread only.
class NSDockTile : public NSObject
{
public:
   NSDockTile();
   ~NSDockTile() override;

   // 128 × 128 points.
   NSSize size() const { return NSSize{128, 128}; }
   NSView* contentView() const { return contentView_; }
   // Retains the view; null leaves the tile showing the application icon.
   void setContentView(NSView* view);
   void display();

   int displayCount() const { return displayCount_; }
   // A pixel of the last display, premultiplied 0xAARRGGBB; rows counted from the top.
   uint32_t pixel(int x, int y) const;

private:
   NSView* contentView_ = nullptr; // retained
   int displayCount_ = 0;
   std::vector<uint32_t> pixels_;
};
