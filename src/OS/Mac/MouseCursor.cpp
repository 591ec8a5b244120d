/*
 * Makes platform cursors from toolkit images or stock kinds and wraps each in a MouseCursor. Both
 * create methods try their sources in turn and end with the arrow, so that makeCurrent has a
 * cursor to set. Each hands the constructor exactly one reference, which the destructor releases:
 * new cursors bring their own, shared platform cursors are retained first. The folder paths for
 * stock images are process-wide strings, used without a lock.
 */
#include "OS/Mac/MouseCursor.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSImage.h"

namespace {

std::string& firstFolder()
{
   // Built on first use, so the path is ready however early it is asked for or replaced.
   static std::string folder =
      "/System/Library/Frameworks/WebKit.framework/Versions/Current/Frameworks/WebCore.framework/Resources/";
   return folder;
}

std::string& secondFolder()
{
   static std::string folder = "/System/Library/Frameworks/ApplicationServices.framework/Versions/A/Frameworks/"
                               "HIServices.framework/Versions/A/Resources/cursors/";
   return folder;
}

// The resize kinds come three values to a shape: 0 to 3 for the four shapes, -1 otherwise.
int resizeShape(iMouseCursor::eStockCursor kind)
{
   // Kinds 1 to 3 give 0, 4 to 6 give 1, and so on: kind 5 is (5 - 1) / 3 = 1, the up-down shape.
   return kind >= 1 && kind <= 12 ? (kind - 1) / 3 : -1;
}

NSCursor* stockResizeCursor(iMouseCursor::eStockCursor kind)
{
   // These are shared cursors of the platform, so the caller must retain the one it keeps.
   switch (resizeShape(kind)) {
   case 0: return NSCursor::resizeLeftRightCursor();
   case 1: return NSCursor::resizeUpDownCursor();
   case 2: return NSCursor::windowResizeNorthEastSouthWestCursor();
   case 3: return NSCursor::windowResizeNorthWestSouthEastCursor();
   default: return nullptr;
   }
}

bool fileExists(const std::string& path)
{
   return OS()->fileMgr()->fileExists(OS()->utils()->fromUTF8(path.c_str(), int(path.size())));
}

} // namespace

MouseCursor::MouseCursor(Zb::Ptr<CocoaImage> image, NSCursor* cursor)
   : image_(std::move(image)), cursor_(cursor)
{
}

MouseCursor::~MouseCursor()
{
   NSRelease(cursor_);
}

Zb::Ptr<iMouseCursor> MouseCursor::create(Zb::Ptr<iHostImage> image, const XY<int>& hotSpot)
{
   Zb::Ptr<CocoaImage> cocoa = Zb::dynamicCast<CocoaImage>(image);
   NSCursor* cursor = nullptr;
   if (cocoa) {
      if (CGImageRef cgImage = CocoaImage::makeCGImage(cocoa, nullptr)) {
         const XY<int> size = cocoa->getSize();
         auto* platformImage = new NSImage(cgImage, NSSize{CGFloat(size.x), CGFloat(size.y)});
         // The platform counts the hot spot from the image's top-left corner, as we do.
         cursor = new NSCursor(platformImage, NSPoint{CGFloat(hotSpot.x), CGFloat(hotSpot.y)});
         // The cursor holds its own reference to the image, so the local references to both images
         // are given back here.
         platformImage->release();
         CGImageRelease(cgImage);
      }
   }
   if (!cursor)
      cursor = NSRetain(NSCursor::arrowCursor());
   return Zb::Ptr<iMouseCursor>(new MouseCursor(std::move(cocoa), cursor));
}

Zb::Ptr<iMouseCursor> MouseCursor::create(iMouseCursor::eStockCursor kind)
{
   NSCursor* cursor = nullptr;
   if (kind == eIBeam)
      cursor = NSRetain(NSCursor::IBeamCursor());
   else if (kind == eNotAllowed)
      cursor = NSRetain(NSCursor::operationNotAllowedCursor());

   if (!cursor) {
      const std::string path = findStockCursorFile(kind);
      if (!path.empty()) {
         // A file that was found but gives no image leads to the arrow below, not to the
         // platform's resize shape.
         if (NSImage* image = NSImage::initByReferencingFile(path)) {
            const NSSize size = image->size();
            // The hot spot is the middle of the image: (8, 8) for one of 16 by 16.
            cursor = new NSCursor(image, NSPoint{size.width / 2, size.height / 2});
            image->release();
         }
      } else if (NSCursor* stock = stockResizeCursor(kind)) {
         // Where the cursor folders do not exist (Linux), the platform's own resize shapes.
         cursor = NSRetain(stock);
      }
   }
   if (!cursor)
      cursor = NSRetain(NSCursor::arrowCursor());
   return Zb::Ptr<iMouseCursor>(new MouseCursor(Zb::Ptr<CocoaImage>(), cursor));
}

void MouseCursor::makeCurrent()
{
   cursor_->set();
}

std::string MouseCursor::findStockCursorFile(iMouseCursor::eStockCursor kind)
{
   // Other kinds name no file: they get the arrow rather than a folder read as an image.
   const int shape = resizeShape(kind);
   if (shape < 0)
      return std::string();

   static const char* const webCoreNames[] = {"eastWestResizeCursor.png", "northSouthResizeCursor.png",
                                              "northEastSouthWestResizeCursor.png",
                                              "northWestSouthEastResizeCursor.png"};
   static const char* const hiServicesNames[] = {"resizeeastwest", "resizenorthsouth", "resizenortheastsouthwest",
                                                 "resizenorthwestsoutheast"};
   // Kind 5 looks for northSouthResizeCursor.png in the first folder, then for
   // resizenorthsouth/cursor_1only_.png in the second. The disk is asked at each call, so changed
   // folders count from the next lookup on.
   std::string path = firstFolder() + webCoreNames[shape];
   if (!fileExists(path))
      path = secondFolder() + hiServicesNames[shape] + "/cursor_1only_.png";
   return fileExists(path) ? path : std::string();
}

void MouseCursor::setStockCursorFolders(const std::string& first, const std::string& second)
{
   firstFolder() = first;
   secondFolder() = second;
}
