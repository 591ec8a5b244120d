#pragma once

#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/NSGeometry.h"

// An image of the application kit, holding one CoreGraphics representation.
class NSImage
{
public:
   // Retains the image; the size in points is its pixel size. A null image gives an empty size.
   explicit NSImage(CGImageRef image);
   ~NSImage();
   NSImage(const NSImage&) = delete;
   NSImage& operator=(const NSImage&) = delete;

   NSSize size() const { return size_; }
   // The representation for the proposed rectangle (null: the whole image); the rectangle is
   // left as it is. The image stays owned by this object: retain it to keep it longer.
   CGImageRef CGImageForProposedRect(NSRect* proposedDestRect, void* context, void* hints) const;

private:
   CGImageRef image_ = nullptr;
   NSSize size_;
};
