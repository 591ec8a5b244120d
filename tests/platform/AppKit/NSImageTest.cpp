/*
 * Writes a small PNG through ImageIO and checks that NSImage loads it by path and reports its
 * pixel size. Text under a .png name, a missing path and a folder must each give null, as must the
 * workspace's icon lookup.
 */
#include "AppKitTestSupport.h"

#include "platform/AppKit/NSImage.h"
#include "platform/AppKit/NSWorkspace.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreFoundation/CFURL.h"
#include "platform/ImageIO/ImageIO.h"
#include "support/Files.h"

#include <vector>

using ZbTest::home;
using ZbTest::writeFile;

using namespace AppKitTest;

namespace {

// A 6 × 4 opaque PNG at the path.
bool writePng(const std::string& path)
{
   // The provider gets these bytes with no release callback, so it frees nothing and the storage
   // has to outlive it; static storage does.
   static std::vector<uint32_t> pixels(6 * 4, 0xFF336699);
   CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels.data(), pixels.size() * 4, nullptr);
   // A row is 6 × 4 = 24 bytes. Alpha first in little-endian 32-bit words means the top byte of
   // 0xFF336699 is the alpha, here opaque.
   CGImageRef image = CGImageCreate(6, 4, 8, 32, 24, nullptr, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little,
                                    provider, nullptr, false, kCGRenderingIntentDefault);
   CGDataProviderRelease(provider);
   CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
   CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
   CFRelease(text);
   CGImageDestinationRef destination = CGImageDestinationCreateWithURL(url, kUTTypePNG, 1, nullptr);
   CFRelease(url);
   CGImageDestinationAddImage(destination, image, nullptr);
   // The file is complete only once the destination is finalized, so this result decides what is
   // returned.
   const bool written = CGImageDestinationFinalize(destination);
   CFRelease(destination);
   CGImageRelease(image);
   return written;
}

} // namespace

TEST(NSImageFiles, AnImageFileLoadsAndOtherPathsGiveNone)
{
   const std::string png = home() + "/cursor.png";
   ASSERT_TRUE(writePng(png));
   Owned<NSImage> image(NSImage::initByReferencingFile(png));
   ASSERT_NE(image, nullptr);
   EXPECT_TRUE(image->isValid());
   EXPECT_EQ(image->size().width, 6);
   EXPECT_EQ(image->size().height, 4);

   const std::string text = writeFile(home() + "/notes.png", "not an image");
   EXPECT_EQ(NSImage::initByReferencingFile(text), nullptr);
   EXPECT_EQ(NSImage::initByReferencingFile(home() + "/missing.png"), nullptr);
   EXPECT_EQ(NSImage::initByReferencingFile(home()), nullptr) << "a folder";
   EXPECT_EQ(NSWorkspace::sharedWorkspace()->iconForFile(png), nullptr) << "no icon themes here";
}
