/*
 * Checks that cursors built from stock kinds or from host images end up holding the expected
 * platform cursor. The fixture points the static stock folder setting at two scratch folders under
 * HOME, so each test decides which image files exist before it calls create. Helpers then reach
 * through the interface to the NSCursor, which is compared by pointer with the platform's shared
 * cursors or by image size and hot spot. The folder setting and the platform's current cursor are
 * process-wide, so they are put back when a test ends.
 */
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/ImageManager.h"
#include "OS/Mac/MouseCursor.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSImage.h"
#include "platform/AppKit/WindowServer.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A host image that is not a CocoaImage.
class ForeignImage : public iHostImage
{
public:
   int getLocation() const override { return eHostMemory; }
   XY<int> getSize() const override { return XY<int>(8, 8); }
   int getBitsPerPixel() const override { return 32; }
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool) override { return {}; }
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>&) override { return {}; }
   Zb::Ptr<iPixelGuard> lock() override { return {}; }
   int getStride() const override { return 32; }
   bool isAlphaPreMultiplied() const override { return true; }
   void setAlphaIsPreMultiplied(bool) override {}
};

NSCursor* platformCursor(const Zb::Ptr<iMouseCursor>& cursor)
{
   // The cast yields null both for a null pointer and for another implementation of the interface,
   // so a failed create shows up as a mismatch instead of a crash.
   auto* mouseCursor = dynamic_cast<MouseCursor*>(cursor.get());
   return mouseCursor ? mouseCursor->getCursor() : nullptr;
}

NSSize imageSize(const Zb::Ptr<iMouseCursor>& cursor)
{
   NSCursor* platform = platformCursor(cursor);
   // A missing cursor or image counts as 0 by 0, a size that no test here expects.
   return platform && platform->image() ? platform->image()->size() : NSSize{0, 0};
}

// Two cursor folders of our own under HOME, standing in for the platform's.
class MouseCursorTest : public testing::Test
{
protected:
   void SetUp() override
   {
      WindowServer::reset();
      home_ = std::filesystem::path(ZbTest::home());
      first_ = home_ / "WebCore";
      second_ = home_ / "HIServices";
      std::filesystem::create_directories(first_);
      std::filesystem::create_directories(second_);
      // Both paths get a trailing slash, as the default folders below have.
      MouseCursor::setStockCursorFolders(first_.string() + "/", second_.string() + "/");
   }

   void TearDown() override
   {
      // The folders are static state of MouseCursor and would otherwise still point at the removed
      // directories in later tests.
      MouseCursor::setStockCursorFolders(defaultFirst_, defaultSecond_);
      std::filesystem::remove_all(first_);
      std::filesystem::remove_all(second_);
   }

   static void writePNG(const std::filesystem::path& path, const XY<int>& size)
   {
      // Files of the second folder sit in a subfolder per shape, which has to exist before the PNG
      // can be written.
      std::filesystem::create_directories(path.parent_path());
      // A failed assertion returns from this helper only; the calling test runs on and then fails
      // on the cursor it gets.
      ASSERT_TRUE(ImageManager::savePNG(Zb::Ptr<iHostImage>(new CocoaImage(size, 1)), ZbTest::wide(path.string()), 0));
   }

   std::filesystem::path home_;
   std::filesystem::path first_;
   std::filesystem::path second_;
   const std::string defaultFirst_ =
      "/System/Library/Frameworks/WebKit.framework/Versions/Current/Frameworks/WebCore.framework/Resources/";
   const std::string defaultSecond_ = "/System/Library/Frameworks/ApplicationServices.framework/Versions/A/"
                                      "Frameworks/HIServices.framework/Versions/A/Resources/cursors/";
};

TEST_F(MouseCursorTest, ResizeKindsTakeTheirImageFromTheFirstFolderElseTheSecondWithTheHotSpotInTheCentre)
{
   writePNG(first_ / "eastWestResizeCursor.png", XY<int>(16, 24));
   writePNG(second_ / "resizenorthsouth" / "cursor_1only_.png", XY<int>(20, 10));
   // Both folders: the first wins.
   writePNG(first_ / "northEastSouthWestResizeCursor.png", XY<int>(30, 30));
   writePNG(second_ / "resizenortheastsouthwest" / "cursor_1only_.png", XY<int>(12, 12));

   // Three kinds share each shape, and each shape's file has its own size, so the size tells which
   // file was loaded. Kinds 7 to 9 must give 30 by 30 from the first folder, not 12 by 12 from the
   // second.
   struct Case
   {
      int kinds[3];
      NSSize size;
   };
   const Case cases[] = {
      {{1, 2, 3}, {16, 24}},
      {{4, 5, 6}, {20, 10}},
      {{7, 8, 9}, {30, 30}},
   };
   for (const Case& c : cases) {
      for (int kind : c.kinds) {
         Zb::Ptr<iMouseCursor> cursor = MouseCursor::create(iMouseCursor::eStockCursor(kind));
         NSCursor* platform = platformCursor(cursor);
         ASSERT_NE(platform, nullptr);
         EXPECT_NE(platform, NSCursor::arrowCursor()) << "kind " << kind;
         EXPECT_EQ(imageSize(cursor).width, c.size.width) << "kind " << kind;
         EXPECT_EQ(imageSize(cursor).height, c.size.height) << "kind " << kind;
         // The centre is half the image size: 16 by 24 gives a hot spot of 8, 12.
         EXPECT_EQ(platform->hotSpot().x, c.size.width / 2);
         EXPECT_EQ(platform->hotSpot().y, c.size.height / 2);
      }
   }
}

TEST_F(MouseCursorTest, ResizeKindsWithoutAFileGiveThePlatformsResizeCursorAndOtherKindsTheArrow)
{
   // Kinds 10 to 12 have no file in either folder; kinds 0, 13, 16 and 99 name none.
   struct Case
   {
      int kind;
      NSCursor* expected;
   };
   // SetUp made both folders but no file is written here, so kinds 10 to 12 fall through both
   // lookups to the platform's diagonal cursor.
   const Case cases[] = {
      {10, NSCursor::windowResizeNorthWestSouthEastCursor()},
      {11, NSCursor::windowResizeNorthWestSouthEastCursor()},
      {12, NSCursor::windowResizeNorthWestSouthEastCursor()},
      {0, NSCursor::arrowCursor()},
      {13, NSCursor::arrowCursor()},
      {16, NSCursor::arrowCursor()},
      {99, NSCursor::arrowCursor()},
   };
   for (const Case& c : cases) {
      Zb::Ptr<iMouseCursor> cursor = MouseCursor::create(iMouseCursor::eStockCursor(c.kind));
      EXPECT_EQ(platformCursor(cursor), c.expected) << "kind " << c.kind;
   }
}

TEST_F(MouseCursorTest, WithoutTheCursorFoldersEachResizeShapeIsThePlatformsOwn)
{
   MouseCursor::setStockCursorFolders("/nonexistent/first/", "/nonexistent/second/");
   // One kind stands for each of the four shapes; the expected pointers are the platform's shared
   // cursors, so identity is enough.
   const std::pair<int, NSCursor*> shapes[] = {
      {iMouseCursor::eSizeWE, NSCursor::resizeLeftRightCursor()},
      {4, NSCursor::resizeUpDownCursor()},
      {7, NSCursor::windowResizeNorthEastSouthWestCursor()},
      {10, NSCursor::windowResizeNorthWestSouthEastCursor()},
   };
   for (const auto& [kind, expected] : shapes)
      EXPECT_EQ(platformCursor(MouseCursor::create(iMouseCursor::eStockCursor(kind))), expected) << "kind " << kind;
}

TEST_F(MouseCursorTest, ABrokenImageFileGivesTheArrow)
{
   std::filesystem::create_directories(first_);
   FILE* file = fopen((first_ / "eastWestResizeCursor.png").string().c_str(), "w");
   ASSERT_NE(file, nullptr);
   fputs("not an image", file);
   fclose(file);
   // A file that exists but cannot be decoded leads to the arrow, whereas a missing file leads to
   // the platform's left-right resize cursor.
   EXPECT_EQ(platformCursor(MouseCursor::create(iMouseCursor::eSizeWE)), NSCursor::arrowCursor());
}

TEST_F(MouseCursorTest, IBeamAndNotAllowedAreThePlatformsCursors)
{
   EXPECT_EQ(platformCursor(MouseCursor::create(iMouseCursor::eIBeam)), NSCursor::IBeamCursor());
   EXPECT_EQ(platformCursor(MouseCursor::create(iMouseCursor::eNotAllowed)), NSCursor::operationNotAllowedCursor());
}

TEST_F(MouseCursorTest, AnImageCursorKeepsItsImageAndTakesTheHotSpotFromTheTopLeft)
{
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(32, 16), 1));
   struct Case
   {
      XY<int> hotSpot;
   };
   // The second hot spot is off centre on both axes, which catches a centred or flipped one: in an
   // image 16 high, 12 from the top would turn into 4 if counted from the bottom.
   for (const Case& c : {Case{{0, 0}}, Case{{5, 12}}}) {
      Zb::Ptr<iMouseCursor> cursor = MouseCursor::create(image, c.hotSpot);
      auto* mouseCursor = dynamic_cast<MouseCursor*>(cursor.get());
      ASSERT_NE(mouseCursor, nullptr);
      EXPECT_EQ(mouseCursor->getImage().get(), image.get()) << "the image is kept for the cursor's life";
      EXPECT_EQ(imageSize(cursor).width, 32);
      EXPECT_EQ(imageSize(cursor).height, 16);
      EXPECT_EQ(mouseCursor->getCursor()->hotSpot().x, c.hotSpot.x);
      EXPECT_EQ(mouseCursor->getCursor()->hotSpot().y, c.hotSpot.y);
   }
}

TEST_F(MouseCursorTest, AnImageThatIsNoCocoaImageGivesTheArrow)
{
   // The list holds a foreign image and a null pointer; both must still produce a usable cursor
   // object.
   for (const Zb::Ptr<iHostImage>& image : {Zb::Ptr<iHostImage>(new ForeignImage), Zb::Ptr<iHostImage>()}) {
      Zb::Ptr<iMouseCursor> cursor = MouseCursor::create(image, XY<int>(1, 1));
      auto* mouseCursor = dynamic_cast<MouseCursor*>(cursor.get());
      ASSERT_NE(mouseCursor, nullptr);
      EXPECT_EQ(mouseCursor->getCursor(), NSCursor::arrowCursor());
      // The rejected image is not kept either, so a caller sees no image beside the arrow.
      EXPECT_FALSE(mouseCursor->getImage().isValid());
   }
}

TEST_F(MouseCursorTest, MakeCurrentSetsThePlatformCursorWhichOutlivesTheCursorObject)
{
   Zb::Ptr<iMouseCursor> cursor = MouseCursor::create(Zb::Ptr<iHostImage>(new CocoaImage(XY<int>(8, 8), 1)),
                                                      XY<int>(0, 0));
   // This raw pointer holds no reference; after the cursor object is gone it is only compared, not
   // dereferenced.
   NSCursor* platform = platformCursor(cursor);
   static_cast<MouseCursor*>(cursor.get())->makeCurrent();
   EXPECT_EQ(NSCursor::currentCursor(), platform);

   // This drops the test's only reference to the cursor object, leaving the platform's current
   // cursor to keep the NSCursor alive.
   cursor = nullptr;
   EXPECT_EQ(NSCursor::currentCursor(), platform) << "the current cursor is retained while current";
   // Makes the shared arrow current again so that later tests do not inherit this cursor.
   NSCursor::arrowCursor()->set();
}

} // namespace
