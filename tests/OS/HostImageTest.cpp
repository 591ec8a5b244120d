/*
 * Checks how host images keep, share and hand out their pixels, from creation or loading through
 * locking and drawing to the CoreGraphics image made over them. Small helpers read and write
 * single 32-bit pixels by row stride, and two substitute image classes stand for kinds other than
 * CocoaImage. The file tests first write a small PNG through ImageManager, then load it and follow
 * its change from a decoded platform image to a pixel buffer. Much of the checking is about
 * lifetime: a test drops the image, lock or parent first and then reads pixels through whatever
 * still holds them. CoreGraphics objects are released by hand, so each test pairs the references
 * it creates with releases or passes them to an owner.
 */
#include "OS/Mac/CGImageWrapper.h"
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/ImageManager.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "platform/AppKit/NSImage.h"
#include "platform/CoreGraphics/CGImage.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using ZbTest::narrow;
using ZbTest::readFile;
using ZbTest::wide;
using ZbTest::writeFile;

namespace {

// Finds a pixel by the lock's stride, not by its width, so padded rows work too: (3, 2) with a
// stride of 16 is at byte 2 * 16 + 3 * 4 = 44. Copying through memcpy avoids any demand on the
// alignment of the bytes. Coordinates are not checked against the size.
uint32_t pixelAt(const Zb::Ptr<iPixelGuard>& lock, int x, int y)
{
   uint32_t p;
   std::memcpy(&p, static_cast<const uint8_t*>(lock->getPixels()) + size_t(y) * lock->getStride() + size_t(x) * 4, 4);
   return p;
}

// Takes the same address as pixelAt(), so a value written here reads back unchanged there. On a
// little-endian machine the word 0xAARRGGBB lies in memory as blue, green, red, alpha.
void setPixel(const Zb::Ptr<iPixelGuard>& lock, int x, int y, uint32_t argb)
{
   std::memcpy(static_cast<uint8_t*>(lock->getPixels()) + size_t(y) * lock->getStride() + size_t(x) * 4, &argb, 4);
}

// Uses the bytes per row of the CoreGraphics image, which can differ from the stride of a lock on
// the same picture. The image must still be held, since its base address is read directly.
uint32_t cgPixelAt(CGImageRef image, int x, int y)
{
   uint32_t p;
   std::memcpy(&p, static_cast<const uint8_t*>(CGImageGetBaseAddress(image)) + size_t(y) * CGImageGetBytesPerRow(image) +
                      size_t(x) * 4,
               4);
   return p;
}

// A host image of some other kind, with its own pixels behind a lock that reports its release.
class OtherHostImage : public iHostImage
{
public:
   // Refers to the vector and the flag of the image that made it, and its destructor writes to
   // that flag. The OtherHostImage therefore has to outlive its locks, unlike a CocoaImage, whose
   // buffer stays with the lock.
   class Lock : public iPixelGuard
   {
   public:
      Lock(std::vector<uint32_t>& pixels, bool& released) : pixels_(pixels), released_(released) {}
      ~Lock() override { released_ = true; }
      const void* getPixels() const override { return pixels_.data(); }
      void* getPixels() override { return pixels_.data(); }
      // Three pixels of four bytes make 12. This must agree with the image's own getStride() and
      // with the six pixels in pixels_, or a reader would run past the vector.
      int getStride() const override { return 3 * 4; }
      XY<int> getSize() const override { return XY<int>(3, 2); }

   private:
      std::vector<uint32_t>& pixels_;
      bool& released_;
   };

   int getLocation() const override { return eHostMemory; }
   XY<int> getSize() const override { return XY<int>(3, 2); }
   int getBitsPerPixel() const override { return 32; }
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool) override { return {}; }
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>&) override { return {}; }
   Zb::Ptr<iPixelGuard> lock() override { return Zb::Ptr<iPixelGuard>(new Lock(pixels_, lockReleased_)); }
   int getStride() const override { return 12; }
   bool isAlphaPreMultiplied() const override { return true; }
   void setAlphaIsPreMultiplied(bool) override {}

   // Two rows of three opaque pixels. The parentheses matter: braces would make a vector of two
   // elements, 6 and the colour.
   std::vector<uint32_t> pixels_ = std::vector<uint32_t>(6, 0xFF102030);
   // Set by the destructor of a Lock and not cleared again, so it tells that at least one lock has
   // gone.
   bool lockReleased_ = false;
};

// An image on the GPU: never turned into a CoreGraphics image.
class GPUStandIn : public iImageBase
{
public:
   // The location is what marks this as a GPU image. The class supplies no lock(), so it has no
   // pixels to offer to the host.
   int getLocation() const override { return eGPU; }
   XY<int> getSize() const override { return XY<int>(4, 4); }
   int getBitsPerPixel() const override { return 32; }
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool) override { return {}; }
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>&) override { return {}; }
};

// The provider calls this when it is done with the bytes. They belong to a vector in the test, so
// there is nothing to free, and that vector has to outlive every image made over it.
void releaseNothing(void*, const void*, size_t) {}

// A CoreGraphics image over caller-owned bytes with padded rows.
CGImageRef makePaddedImage(std::vector<uint8_t>& bytes, size_t width, size_t height, size_t stride)
{
   // The provider points at the vector's storage without copying it, so a later change to the
   // vector shows through the image. Resizing the vector could move the storage and leave the
   // image with a stale address.
   CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), releaseNothing);
   // The stride is passed separately from the width: 5 pixels need 20 bytes, and a stride of 24
   // leaves 4 bytes of padding at the end of each row.
   CGImageRef image = CGImageCreate(width, height, 8, 32, stride, nullptr, CocoaImage::getPixelFormat(), provider, nullptr,
                                    false, kCGRenderingIntentDefault);
   // The image keeps its own reference to the provider, so the local one is given up here. The
   // returned image carries one reference, which the caller must release or hand on.
   CGDataProviderRelease(provider);
   return image;
}

class HostImageFiles : public FileTestFolder
{
protected:
   // A 4 × 3 PNG file with a different premultiplied colour in every pixel.
   std::string writePNG(const std::string& fileName)
   {
      Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(4, 3), 1));
      // Set before saving, because the flag tells the writer how to take the colour values.
      image->setAlphaIsPreMultiplied(true);
      Zb::Ptr<iPixelGuard> lock = image->lock();
      for (int y = 0; y < 3; ++y)
         for (int x = 0; x < 4; ++x)
            setPixel(lock, x, y, expected(x, y));
      // A failed save is recorded with EXPECT because ASSERT returns without a value and does not
      // compile in a function that returns a string.
      EXPECT_TRUE(ImageManager::savePNG(image, name(fileName), 0));
      return path(fileName);
   }
   // Red grows with x and green with y, up to 120 and 140, so neither spills into the next
   // channel: (3, 2) gives 0xFF788C11. Full alpha makes straight and premultiplied values equal,
   // so a trip through PNG loses nothing to rounding.
   static uint32_t expected(int x, int y) { return 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 70) << 8 | 0x11u; }
};

} // namespace

TEST(CocoaImage, CreatedImageHasClearedPixelsOfItsSize)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(100, 50), 1));
   EXPECT_EQ(image->getLocation(), 0);
   EXPECT_EQ(image->getSize(), XY<int>(100, 50));
   EXPECT_EQ(image->getBitsPerPixel(), 32);
   // 100 pixels of four bytes, with no padding.
   EXPECT_EQ(image->getStride(), 400);
   EXPECT_FALSE(image->isAlphaPreMultiplied());
   Zb::Ptr<iPixelGuard> lock = image->lock();
   ASSERT_TRUE(lock);
   EXPECT_EQ(lock->getStride(), 400);
   EXPECT_EQ(lock->getSize(), XY<int>(100, 50));
   const auto* bytes = static_cast<const uint8_t*>(lock->getPixels());
   EXPECT_EQ(bytes, static_cast<const iPixelGuard&>(*lock).getPixels()) << "both forms give one address";
   for (size_t i = 0; i < 400 * 50; ++i)
      ASSERT_EQ(bytes[i], 0) << "a new image is transparent black, at byte " << i;
   // 8194 is 8192 + 2: 32-bit little-endian words with premultiplied alpha first. Straight alpha
   // in the same layout is 8192 + 4 = 8196, the value other tests expect for unmarked images.
   EXPECT_EQ(CocoaImage::getPixelFormat(), 8194u);
}

TEST(CocoaImage, ScaledImageHasBufferAndStrideOfItsPixels)
{
   Zb::Ptr<CocoaImage> image(new CocoaImage(XY<int>(10, 10), 2));
   EXPECT_EQ(image->getSize(), XY<int>(10, 10));
   // Ten logical units at scale 2 are 20 pixels, and 20 pixels of four bytes give the stride of 80
   // checked below.
   EXPECT_EQ(image->getPixelSize(), XY<int>(20, 20));
   EXPECT_EQ(CocoaImage::getDevicePixelRatio(image), 2);
   Zb::Ptr<iPixelGuard> lock = image->lock();
   EXPECT_EQ(lock->getSize(), XY<int>(20, 20));
   EXPECT_EQ(lock->getStride(), 80);
   EXPECT_EQ(image->getStride(), 80) << "the stride describes the pixels, not the logical width";
}

TEST(CocoaImage, PixelRatioOfOtherImagesIsOne)
{
   // The first two are not CocoaImages and so carry no scale. The last one is a CocoaImage without
   // any size, where pixel width against logical width would be 0 to 0, and 1 is expected as well.
   EXPECT_EQ(CocoaImage::getDevicePixelRatio(Zb::Ptr<iImageBase>(new GPUStandIn)), 1);
   EXPECT_EQ(CocoaImage::getDevicePixelRatio(Zb::Ptr<iImageBase>(new OtherHostImage)), 1);
   EXPECT_EQ(CocoaImage::getDevicePixelRatio(Zb::Ptr<iImageBase>(new CocoaImage(XY<int>(0, 0), 1))), 1);
}

TEST(CocoaImage, LocksShareTheBufferAndOutliveTheImage)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(3, 3), 1));
   Zb::Ptr<iPixelGuard> first = image->lock();
   // Written before the second lock is taken and read through it after the image has gone, so the
   // value shows both that the locks share one buffer and that the buffer does not depend on the
   // image.
   setPixel(first, 2, 1, 0x80402010);
   Zb::Ptr<iPixelGuard> second = image->lock();
   EXPECT_EQ(first->getPixels(), second->getPixels());
   image.reset();
   EXPECT_EQ(pixelAt(second, 2, 1), 0x80402010u) << "the buffer stays with the lock";
}

TEST(CocoaImage, CompatibleImageIsANewImageOfThatSize)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(10, 10), 2));
   // The source has scale 2, but the size asked for is in pixels of the new image: 7 × 5 stays 7 ×
   // 5 and is not doubled.
   Zb::Ptr<iImageBase> other = image->createCompatibleImage(XY<int>(7, 5));
   auto* cocoa = dynamic_cast<CocoaImage*>(other.get());
   // The result comes back as a plain iImageBase. If the cast fails, the test has to stop here,
   // before the pointer is used.
   ASSERT_NE(cocoa, nullptr);
   EXPECT_EQ(cocoa->getSize(), XY<int>(7, 5));
   EXPECT_EQ(cocoa->getPixelSize(), XY<int>(7, 5)) << "scale 1";
}

TEST(CocoaImage, CGImageReadsTheBufferInPlace)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(4, 2), 1));
   // The returned image carries a reference that the test must release, in this test and in the
   // others that call makeCGImage().
   CGImageRef cg = CocoaImage::makeCGImage(image, nullptr);
   ASSERT_NE(cg, nullptr);
   EXPECT_EQ(CGImageGetWidth(cg), 4u);
   EXPECT_EQ(CGImageGetHeight(cg), 2u);
   EXPECT_EQ(CGImageGetBytesPerRow(cg), 16u);
   EXPECT_EQ(CGImageGetBitmapInfo(cg), 8196u) << "straight alpha until the image says otherwise";
   Zb::Ptr<iPixelGuard> lock = image->lock();
   EXPECT_EQ(CGImageGetBaseAddress(cg), lock->getPixels());
   // Order matters here: the pixel is set after the CoreGraphics image exists, then lock and image
   // are dropped. A copy taken at creation would miss the colour, and a borrowed pointer would
   // dangle.
   setPixel(lock, 3, 1, 0xFFAABBCC);
   lock.reset();
   image.reset();
   EXPECT_EQ(cgPixelAt(cg, 3, 1), 0xFFAABBCCu) << "drawn after the image was made, still held after the image went";
   CGImageRelease(cg);
}

TEST(CocoaImage, CGImageSaysPremultipliedWhenTheImageDoes)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(2, 2), 1));
   // The flag is set before the CoreGraphics image is made, since its bitmap info is fixed at
   // creation.
   image->setAlphaIsPreMultiplied(true);
   EXPECT_TRUE(image->isAlphaPreMultiplied());
   CGImageRef cg = CocoaImage::makeCGImage(image, nullptr);
   ASSERT_NE(cg, nullptr);
   EXPECT_EQ(CGImageGetBitmapInfo(cg), 8194u);
   CGImageRelease(cg);
}

TEST(CocoaImage, CGImageOfAnotherHostImageHoldsItsLock)
{
   // Kept as the concrete type so that the test can reach pixels_ and lockReleased_. It also has
   // to stay alive past CGImageRelease(), because the lock's destructor writes into it.
   Zb::Ptr<OtherHostImage> image(new OtherHostImage);
   CGImageRef cg = CocoaImage::makeCGImage(image, nullptr);
   ASSERT_NE(cg, nullptr);
   EXPECT_EQ(CGImageGetBaseAddress(cg), image->pixels_.data());
   EXPECT_EQ(CGImageGetWidth(cg), 3u);
   EXPECT_EQ(CGImageGetBytesPerRow(cg), 12u);
   EXPECT_FALSE(image->lockReleased_) << "the image holds the lock while it reads the pixels";
   // Dropping the last reference to the CoreGraphics image lets go of the lock, which turns
   // lockReleased_ from false to true.
   CGImageRelease(cg);
   EXPECT_TRUE(image->lockReleased_);
}

TEST(CocoaImage, NoCGImageForGPUImagesOrImagesWithoutPixels)
{
   EXPECT_EQ(CocoaImage::makeCGImage(Zb::Ptr<iImageBase>(new GPUStandIn), nullptr), nullptr);
   EXPECT_EQ(CocoaImage::makeCGImage(Zb::Ptr<iImageBase>(), nullptr), nullptr);
   // A path that cannot be opened still constructs an object, but one of size 0 × 0. Callers
   // notice the failure by the size or by the empty results below, not by an exception.
   Zb::Ptr<iHostImage> empty(new CocoaImage(LightweightString<wchar_t>(L"/no/such/file.png")));
   EXPECT_EQ(empty->getSize(), XY<int>(0, 0));
   EXPECT_EQ(CocoaImage::makeCGImage(empty, nullptr), nullptr);
   EXPECT_FALSE(empty->lock()) << "nothing to lock";
   EXPECT_FALSE(empty->getPrimitivesRenderer(true)) << "nothing to draw into";
}

TEST(CocoaImage, CGImageKeepsTheGivenColourSpace)
{
   CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(2, 2), 1));
   CGImageRef cg = CocoaImage::makeCGImage(image, space);
   ASSERT_NE(cg, nullptr);
   // The same object is expected, not an equal one. CGImageGetColorSpace() lends its result, so
   // only the reference created above is released, after the image.
   EXPECT_EQ(CGImageGetColorSpace(cg), space);
   CGImageRelease(cg);
   CGColorSpaceRelease(space);
}

TEST(CocoaImage, RendererDrawsIntoThePixelsAtTheImageScale)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(10, 10), 2));
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = image->getPrimitivesRenderer(false);
   ASSERT_TRUE(renderer);
   // The rectangle is in logical units and excludes its right and bottom edges: 0 to 4 logical
   // becomes 0 to 9 in pixels. Pixels (10, 10) and (19, 0) are therefore still clear.
   RectDescription rect(Zb::Rectangle<int>(0, 0, 5, 5), NormalisedRGB(1, 0, 0, 1), 0);
   renderer->renderMulti(&rect, 1);
   // Dropped before the lock is taken, so the checks see the pixels as they are once drawing has
   // ended.
   renderer.reset();
   Zb::Ptr<iPixelGuard> lock = image->lock();
   EXPECT_EQ(pixelAt(lock, 0, 0), 0xFFFF0000u);
   EXPECT_EQ(pixelAt(lock, 9, 9), 0xFFFF0000u) << "logical (4, 4) is device (9, 9) at scale 2";
   EXPECT_EQ(pixelAt(lock, 10, 10), 0u);
   EXPECT_EQ(pixelAt(lock, 19, 0), 0u);
}

TEST_F(HostImageFiles, LoadedPNGHoldsAPlatformImageUntilLocked)
{
   const std::string file = writePNG("picture.png");
   Zb::Ptr<CocoaImage> image(new CocoaImage(wide(file)));
   EXPECT_EQ(image->getSize(), XY<int>(4, 3));
   EXPECT_EQ(image->getPixelSize(), XY<int>(4, 3));
   EXPECT_TRUE(image->isAlphaPreMultiplied());
   EXPECT_TRUE(image->hasPlatformImage());
   EXPECT_FALSE(image->hasPixels()) << "decoded into a buffer only when locked";
   EXPECT_EQ(narrow(image->getPath()), file);

   // Held until the end of the test, across the lock that makes the CocoaImage give up its own
   // platform image.
   CGImageRef platform = CocoaImage::makeCGImage(image, nullptr);
   ASSERT_NE(platform, nullptr);
   EXPECT_EQ(CGImageGetBitmapInfo(platform), 8194u);

   // The lock is the turning point: the decoded picture moves into a buffer, and from here on
   // hasPixels() is true and hasPlatformImage() false.
   Zb::Ptr<iPixelGuard> lock = image->lock();
   ASSERT_TRUE(lock);
   EXPECT_FALSE(image->hasPlatformImage());
   EXPECT_TRUE(image->hasPixels());
   for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
         EXPECT_EQ(pixelAt(lock, x, y), expected(x, y)) << x << "," << y;

   CGImageRef overPixels = CocoaImage::makeCGImage(image, nullptr);
   ASSERT_NE(overPixels, nullptr);
   // Comparing addresses means something here because the first image is still held, so its
   // address cannot have been used again for the second.
   EXPECT_NE(overPixels, platform);
   EXPECT_EQ(CGImageGetBaseAddress(overPixels), lock->getPixels());
   EXPECT_EQ(cgPixelAt(platform, 1, 2), expected(1, 2)) << "the earlier platform image lives on with its holder";
   CGImageRelease(overPixels);
   CGImageRelease(platform);
}

TEST_F(HostImageFiles, RendererOfALoadedPNGConvertsItFirst)
{
   Zb::Ptr<CocoaImage> image(new CocoaImage(wide(writePNG("picture.png"))));
   ASSERT_TRUE(image->hasPlatformImage());
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = image->getPrimitivesRenderer(true);
   ASSERT_TRUE(renderer);
   // Asking for the renderer is enough for the conversion; no lock and no drawing are needed
   // first.
   EXPECT_FALSE(image->hasPlatformImage());
   // At scale 1 this covers just pixel (0, 0), so the untouched (3, 2) can show that the
   // conversion carried the loaded picture over.
   RectDescription rect(Zb::Rectangle<int>(0, 0, 1, 1), NormalisedRGB(0, 0, 1, 1), 0);
   renderer->renderMulti(&rect, 1);
   renderer.reset();
   Zb::Ptr<iPixelGuard> lock = image->lock();
   EXPECT_EQ(pixelAt(lock, 0, 0), 0xFF0000FFu);
   EXPECT_EQ(pixelAt(lock, 3, 2), expected(3, 2)) << "the loaded pixels are kept";
}

TEST_F(HostImageFiles, OnlyFilesWithThePNGExtensionAreRead)
{
   const std::string png = writePNG("picture.png");
   for (const char* other : {"picture.jpg", "picturepng", "picture.png.txt"}) {
      // Each file gets the bytes of a valid PNG, so the name alone decides. The second has the
      // letters but no dot, and the third has the extension in the middle.
      writeFile(path(other), readFile(png));
      Zb::Ptr<CocoaImage> image(new CocoaImage(name(other)));
      EXPECT_EQ(image->getSize(), XY<int>(0, 0)) << other;
      EXPECT_FALSE(image->isAlphaPreMultiplied()) << other;
   }
   writeFile(path("upper.PNG"), readFile(png));
   EXPECT_EQ(Zb::Ptr<CocoaImage>(new CocoaImage(name("upper.PNG")))->getSize(), XY<int>(4, 3)) << "any case";
}

TEST_F(HostImageFiles, UnreadablePNGGivesAnEmptyImageMarkedPremultiplied)
{
   // The extension is accepted and the file opens, but decoding fails. The image is as empty as
   // one with a refused name, and the premultiplied flag tells the two apart.
   writeFile(path("broken.png"), "not a png at all");
   Zb::Ptr<CocoaImage> image(new CocoaImage(name("broken.png")));
   EXPECT_EQ(image->getSize(), XY<int>(0, 0));
   EXPECT_TRUE(image->isAlphaPreMultiplied()) << "the file could be opened";
   EXPECT_FALSE(image->hasPlatformImage());
}

TEST(CocoaImage, ImageFromNSImageTakesItsRepresentation)
{
   // Every byte is 0x7F, so colour equals alpha, which is a valid premultiplied pixel. Rows of 24
   // bytes hold 20 bytes of picture.
   std::vector<uint8_t> bytes(6 * 4 * 5, 0x7F);
   CGImageRef cg = makePaddedImage(bytes, 5, 4, 24);
   ASSERT_NE(cg, nullptr);
   auto* ns = new NSImage(cg);
   // The NSImage keeps its own reference, and the CocoaImage in turn has to keep one when the
   // NSImage is deleted below.
   CGImageRelease(cg);
   Zb::Ptr<CocoaImage> image(new CocoaImage(ns));
   delete ns;
   EXPECT_EQ(image->getSize(), XY<int>(5, 4));
   EXPECT_TRUE(image->hasPlatformImage()) << "retained beyond the NSImage";
   Zb::Ptr<iPixelGuard> lock = image->lock();
   ASSERT_TRUE(lock);
   // Locking repacks the rows: 24 bytes in the source become 5 * 4 = 20 in the buffer.
   EXPECT_EQ(lock->getStride(), 20);
   EXPECT_EQ(pixelAt(lock, 4, 3), 0x7F7F7F7Fu);

   // The cast picks the constructor for an NSImage; a bare nullptr does not name its type.
   EXPECT_EQ(Zb::Ptr<CocoaImage>(new CocoaImage(static_cast<const NSImage*>(nullptr)))->getSize(), XY<int>(0, 0));
   NSImage none(nullptr);
   EXPECT_EQ(Zb::Ptr<CocoaImage>(new CocoaImage(&none))->getSize(), XY<int>(0, 0));
}

TEST(CGImageWrapper, LockGivesACopyWithTheImageStride)
{
   std::vector<uint8_t> bytes(3 * 24, 0);
   bytes[24 + 4] = 0x42; // pixel (1, 1), blue
   // The test keeps no reference of its own to the CoreGraphics image, so from here the wrapper is
   // its holder.
   Zb::Ptr<iHostImage> wrapper(new CGImageWrapper(makePaddedImage(bytes, 5, 3, 24)));
   EXPECT_EQ(wrapper->getLocation(), 0);
   EXPECT_EQ(wrapper->getSize(), XY<int>(5, 3));
   EXPECT_EQ(wrapper->getBitsPerPixel(), 32);
   EXPECT_EQ(wrapper->getStride(), 24) << "the image's own bytes per row";
   EXPECT_FALSE(wrapper->isAlphaPreMultiplied());
   wrapper->setAlphaIsPreMultiplied(true);
   // Setting the flag has no effect on a wrapper, so callers cannot use it to reinterpret the
   // pixels.
   EXPECT_FALSE(wrapper->isAlphaPreMultiplied());
   EXPECT_FALSE(wrapper->getPrimitivesRenderer(true));
   EXPECT_FALSE(wrapper->createCompatibleImage(XY<int>(2, 2)));

   Zb::Ptr<iPixelGuard> lock = wrapper->lock();
   ASSERT_TRUE(lock);
   EXPECT_EQ(lock->getStride(), 24);
   EXPECT_EQ(lock->getSize(), XY<int>(5, 3));
   EXPECT_NE(lock->getPixels(), bytes.data()) << "a copy";
   EXPECT_EQ(pixelAt(lock, 1, 1), 0x42u);
   // Changes the source after the lock was taken. The lock still shows 0x42, while the
   // CoreGraphics image made further down shows 0x43.
   bytes[24 + 4] = 0x43;
   EXPECT_EQ(pixelAt(lock, 1, 1), 0x42u) << "taken when the lock was made";

   CGImageRef cg = CocoaImage::makeCGImage(wrapper, nullptr);
   ASSERT_NE(cg, nullptr) << "any host image turns into a CoreGraphics image";
   EXPECT_EQ(CGImageGetBytesPerRow(cg), 24u);
   EXPECT_EQ(cgPixelAt(cg, 1, 1), 0x43u);
   CGImageRelease(cg);
}

TEST(CGImage, SubImageSharesItsParentsBytes)
{
   std::vector<uint8_t> bytes(4 * 16, 0);
   CGImageRef parent = makePaddedImage(bytes, 4, 4, 16);
   ASSERT_NE(parent, nullptr);
   // Asks for rows 2 to 6 of a parent that has four, so two rows remain. The part starts at byte 2
   // * 16 + 4 and keeps the parent's 16 bytes per row, although its own two pixels need just 8.
   CGImageRef part = CGImageCreateWithImageInRect(parent, CGRectMake(1, 2, 2, 5));
   // The parent is released before the part is examined, so the part must keep the shared bytes
   // reachable by itself.
   CGImageRelease(parent);
   ASSERT_NE(part, nullptr);
   EXPECT_EQ(CGImageGetWidth(part), 2u);
   EXPECT_EQ(CGImageGetHeight(part), 2u) << "clipped to the parent";
   EXPECT_EQ(CGImageGetBytesPerRow(part), 16u);
   EXPECT_EQ(CGImageGetBaseAddress(part), bytes.data() + 2 * 16 + 4);
   // The rectangle is measured from the part's own corner, and (5, 5) lies outside its 2 × 2
   // pixels.
   EXPECT_EQ(CGImageCreateWithImageInRect(part, CGRectMake(5, 5, 1, 1)), nullptr) << "nothing inside";
   CGImageRelease(part);
}

TEST(CGImage, CreateRefusesLayoutsItCannotRead)
{
   // Exactly four rows of 16 bytes. A fifth row would need 80, and a stride of 12 is less than the
   // 16 that four pixels take.
   std::vector<uint8_t> bytes(64, 0);
   CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), releaseNothing);
   struct Case
   {
      size_t width, height, bitsPerComponent, bitsPerPixel, stride;
      CGBitmapInfo info;
      // Null marks a layout that must be accepted; otherwise the text is printed when the check
      // fails.
      const char* why;
   };
   const Case cases[] = {
      {4, 4, 8, 32, 16, 8194, nullptr},
      {4, 4, 8, 32, 16, 8196, nullptr},
      {4, 4, 8, 32, 12, 8194, "stride narrower than the width"},
      {4, 5, 8, 32, 16, 8194, "more rows than the bytes hold"},
      {4, 4, 16, 64, 32, 8194, "16-bit components"},
      {4, 4, 8, 32, 16, 2, "big-endian words"},
      {0, 4, 8, 32, 16, 8194, "no width"},
   };
   for (const Case& c : cases) {
      CGImageRef image = CGImageCreate(c.width, c.height, c.bitsPerComponent, c.bitsPerPixel, c.stride, nullptr, c.info,
                                       provider, nullptr, false, kCGRenderingIntentDefault);
      EXPECT_EQ(image != nullptr, c.why == nullptr) << (c.why ? c.why : "valid");
      // Accepts null, so refused cases need no branch of their own.
      CGImageRelease(image);
   }
   CGDataProviderRelease(provider);
}
