#pragma once

#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/NSGeometry.h"
#include "platform/Foundation/NSObject.h"

#include <string>

// An image of the application kit, holding one CoreGraphics representation.
class NSImage : public NSObject
{
public:
   // Retains the image; the size in points is its pixel size. A null image gives an empty size.
   explicit NSImage(CGImageRef image);
   // Retains the image, shown at the given size in points (initWithCGImage:size:).
   NSImage(CGImageRef image, NSSize size);
   ~NSImage() override;

   // The image of a file (PNG, JPEG, TIFF or BMP), read through ImageIO: a new image the
   // caller owns, or null when the file is missing or no image.
   static NSImage* initByReferencingFile(const std::string& path);

   NSSize size() const { return size_; }
   void setSize(NSSize size) { size_ = size; }
   bool isValid() const { return image_ != nullptr; }
   // The representation for the proposed rectangle (null: the whole image); the rectangle is
   // left as it is. The image stays owned by this object: retain it to keep it longer.
   CGImageRef CGImageForProposedRect(NSRect* proposedDestRect, void* context, void* hints) const;

private:
   CGImageRef image_ = nullptr;
   NSSize size_;
};
