/*
 * Checks the cursor stack, the hide count and the references that cursors hold. The cursor state
 * lives in the window server, so the fixture's reset gives each test the arrow and an empty stack.
 */
#include "AppKitTestSupport.h"

#include "platform/AppKit/NSCursor.h"
#include "platform/AppKit/NSImage.h"

using namespace AppKitTest;

using CursorTest = Fixture;

TEST_F(CursorTest, PushAndPopRestoreTheCursorUnderneath)
{
   EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
   // Replaces the current cursor without pushing, so the two pushes below give a depth of 2.
   NSCursor::IBeamCursor()->set();
   NSCursor::dragCopyCursor()->push();
   NSCursor::operationNotAllowedCursor()->push();
   EXPECT_EQ(WindowServer::cursorStackDepth(), 2u);
   EXPECT_EQ(NSCursor::currentCursor(), NSCursor::operationNotAllowedCursor());
   NSCursor::pop();
   EXPECT_EQ(NSCursor::currentCursor(), NSCursor::dragCopyCursor());
   NSCursor::pop();
   EXPECT_EQ(NSCursor::currentCursor(), NSCursor::IBeamCursor());
   NSCursor::pop();
   EXPECT_EQ(NSCursor::currentCursor(), NSCursor::IBeamCursor()) << "popping an empty stack does nothing";
}

TEST_F(CursorTest, EveryHideNeedsItsOwnUnhide)
{
   NSCursor::hide();
   NSCursor::hide();
   NSCursor::unhide();
   EXPECT_TRUE(WindowServer::isCursorHidden());
   NSCursor::unhide();
   EXPECT_FALSE(WindowServer::isCursorHidden());
   // The count is already 0 and stays there. If it fell to -1, the next hide would bring it to 0
   // instead of 1.
   NSCursor::unhide();
   NSCursor::hide();
   EXPECT_EQ(WindowServer::cursorHideCount(), 1) << "an extra unhide is not banked";
}

TEST_F(CursorTest, AnImageCursorKeepsItsImageAndHotSpot)
{
   NSCursor* cursor = nullptr;
   {
      // The test's image reference ends with this scope, leaving the cursor's own to keep the
      // image alive.
      auto image = make<NSImage>(static_cast<CGImageRef>(nullptr), NSSize{16, 16});
      cursor = new NSCursor(image.get(), NSPoint{3, 4});
   }
   ASSERT_NE(cursor->image(), nullptr) << "retained by the cursor";
   EXPECT_EQ(cursor->image()->size().width, 16);
   EXPECT_EQ(cursor->hotSpot().y, 4);
   cursor->set();
   cursor->release();
   EXPECT_EQ(NSCursor::currentCursor(), cursor) << "the current cursor is retained";
   // Makes the arrow current in place of the image cursor.
   NSCursor::arrowCursor()->set();
}
