/*
 * Draws the content view's tree into a 32-bit bitmap that the tile owns and pixel() reads. Each
 * display() starts from a cleared bitmap and a fresh graphics context, so nothing carries over
 * from the drawing before.
 */
#include "platform/AppKit/NSDockTile.h"

#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSView.h"

NSDockTile::NSDockTile()
{
   contentView_ = new NSView(NSRect{{0, 0}, size()});
}

NSDockTile::~NSDockTile()
{
   NSRelease(contentView_);
}

void NSDockTile::setContentView(NSView* view)
{
   NSRetain(view);
   NSRelease(contentView_);
   contentView_ = view;
}

void NSDockTile::display()
{
   ++displayCount_;
   const NSSize tile = size();
   // Cleared before the null check, so a display without a content view leaves only zero pixels.
   pixels_.assign(size_t(tile.width) * size_t(tile.height), 0);
   if (!contentView_)
      return;
   CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
   CGContextRef cg = CGBitmapContextCreate(pixels_.data(), size_t(tile.width), size_t(tile.height), 8,
                                           size_t(tile.width) * 4, space,
                                           kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
   CGColorSpaceRelease(space);
   if (!cg)
      return;
   NSGraphicsContext* context = NSGraphicsContext::graphicsContextWithCGContext(cg, false);
   CGContextRelease(cg);
   // Held while it draws, so that drawing code which replaces the content view does not free it
   // midway.
   NSView* view = NSRetain(contentView_);
   view->markTreeDirty();
   view->drawTree(context);
   view->release();
   CGContextFlush(context->CGContext());
   context->release();
}

uint32_t NSDockTile::pixel(int x, int y) const
{
   const int width = int(size().width);
   const int height = int(size().height);
   if (pixels_.empty() || x < 0 || y < 0 || x >= width || y >= height)
      return 0;
   // Rows follow one another: pixel (3, 2) is at 2 * 128 + 3 = 259.
   return pixels_[size_t(y) * size_t(width) + size_t(x)];
}
