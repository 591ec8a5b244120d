/*
 * Checks how views are marked dirty, clipped and drawn into a window's backing store, and how
 * points convert through the view tree. Coloured views record each rectangle passed to drawRect,
 * while WindowServer::displayAll runs the drawing and WindowServer::pixel reads the result. View
 * coordinates run bottom-up and pixel rows top-down, so a view y in the 200-point content becomes
 * row 199 - y. The first display paints everything, so tests of partial redraws run it first and
 * clear the records.
 */
#include "AppKitTestSupport.h"

#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSScreen.h"

using namespace AppKitTest;

namespace {

// Fills what it is asked to draw with one colour and notes each rectangle asked for.
class FillView : public NSView
{
public:
   FillView(NSRect frame, CGFloat r, CGFloat g, CGFloat b) : NSView(frame), r_(r), g_(g), b_(b) {}

   void drawRect(NSRect dirty) override
   {
      // The rectangle is kept in the view's own coordinates, which is why a child's record can
      // start at (0, 0) when the parent was marked elsewhere.
      drawn.push_back(dirty);
      NSGraphicsContext* context = NSGraphicsContext::currentContext();
      ASSERT_NE(context, nullptr) << "a context while drawing";
      CGContextSetRGBFillColor(context->CGContext(), r_, g_, b_, 1);
      // Filling the whole bounds instead of the dirty part is deliberate: if the clip were
      // missing, pixels outside it would change colour and the tests would notice.
      CGContextFillRect(context->CGContext(), bounds()); // the clip keeps it to what is dirty
   }

   std::vector<NSRect> drawn;

private:
   CGFloat r_, g_, b_;
};

// Pixels read back as alpha, red, green and blue from the top byte down.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

bool sameRect(NSRect a, NSRect b)
{
   return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
          a.size.height == b.size.height;
}

} // namespace

using ViewTest = Fixture;

class ViewDrawingTest : public Fixture
{
protected:
   // A 300 × 200 content, red, with a blue child at (10, 20, 50, 40) (bottom-up).
   void SetUp() override
   {
      Fixture::SetUp();
      window = titledWindow();
      content = new FillView(NSMakeRect(0, 0, 300, 200), 1, 0, 0);
      child = new FillView(NSMakeRect(10, 20, 50, 40), 0, 0, 1);
      content->addSubview(child);
      window->setContentView(content);
      // The superview and the window now hold the views, so the creating references can go. The
      // raw pointers stay usable only while the views remain in the tree.
      child->release();
      content->release();
      window->orderFront(nullptr);
   }

   Owned<NSWindow> window;
   FillView* content = nullptr;
   FillView* child = nullptr;
};

TEST_F(ViewDrawingTest, DisplayDrawsParentsThenChildrenIntoTheBackingStore)
{
   WindowServer::displayAll();
   // Rows count from the top: the child's bottom-up rows 20..59 are rows 140..179.
   EXPECT_EQ(WindowServer::pixel(window.get(), 5, 5), kRed);
   EXPECT_EQ(WindowServer::pixel(window.get(), 10, 179), kBlue);
   EXPECT_EQ(WindowServer::pixel(window.get(), 59, 140), kBlue);
   // Column 60 is the first one right of the child, since 10 + 50 = 60, and row 180 below is the
   // first one beneath it.
   EXPECT_EQ(WindowServer::pixel(window.get(), 60, 140), kRed);
   EXPECT_EQ(WindowServer::pixel(window.get(), 10, 180), kRed);
   EXPECT_EQ(WindowServer::pixel(window.get(), 300, 0), 0u) << "outside the store";
   EXPECT_FALSE(content->needsDisplay());
   EXPECT_FALSE(child->needsDisplay());
}

TEST_F(ViewDrawingTest, OnlyDirtyRectanglesAreRedrawnAndTheyAreRecorded)
{
   WindowServer::displayAll();
   content->drawn.clear();
   child->drawn.clear();

   content->setNeedsDisplayInRect(NSMakeRect(100, 100, 20, 10));
   content->setNeedsDisplayInRect(NSMakeRect(105, 102, 5, 5)); // inside the first: not kept
   // Only 10 points remain to the right of 290 and above 190, so the 50 × 50 request shrinks to 10
   // × 10.
   content->setNeedsDisplayInRect(NSMakeRect(290, 190, 50, 50)); // clipped to the bounds
   const std::vector<NSRect> dirty = WindowServer::dirtyRects(content);
   ASSERT_EQ(dirty.size(), 2u);
   EXPECT_TRUE(sameRect(dirty[0], NSMakeRect(100, 100, 20, 10)));
   EXPECT_TRUE(sameRect(dirty[1], NSMakeRect(290, 190, 10, 10)));

   WindowServer::displayAll();
   ASSERT_EQ(content->drawn.size(), 1u) << "one call, with the bounding box";
   // The two dirty rectangles span from (100, 100) to (300, 200), hence 200 × 100. The child ends
   // at (60, 60), outside that box, and is not redrawn.
   EXPECT_TRUE(sameRect(content->drawn[0], NSMakeRect(100, 100, 200, 100)));
   EXPECT_TRUE(child->drawn.empty()) << "nothing dirty over the child";
}

TEST_F(ViewDrawingTest, ARepaintOverAChildRedrawsThatPartOfTheChild)
{
   WindowServer::displayAll();
   child->drawn.clear();
   content->setNeedsDisplayInRect(NSMakeRect(0, 0, 30, 30));
   WindowServer::displayAll();
   ASSERT_EQ(child->drawn.size(), 1u);
   // The dirty square ends at (30, 30) and the child starts at (10, 20), so they share 20 × 10
   // points, which sit at the child's own origin.
   EXPECT_TRUE(sameRect(child->drawn[0], NSMakeRect(0, 0, 20, 10)));
   EXPECT_EQ(WindowServer::pixel(window.get(), 15, 175), kBlue) << "the child stays on top";
}

TEST_F(ViewDrawingTest, ClippingKeepsUndirtyPixels)
{
   WindowServer::displayAll();
   auto* green = new FillView(NSMakeRect(0, 0, 300, 200), 0, 1, 0);
   green->setNeedsDisplay(false);
   content->addSubview(green); // marks itself whole
   green->release();
   // Adding the view marked it dirty as a whole, so the earlier reset no longer counts. Without
   // this second one the whole content would turn green.
   green->setNeedsDisplay(false);
   green->setNeedsDisplayInRect(NSMakeRect(200, 0, 100, 100));
   WindowServer::displayAll();
   // Row 150 is y 49 and x 250 lies in 200..299, so this pixel is in the dirty rectangle; x 150
   // below is left of it and keeps its red.
   EXPECT_EQ(WindowServer::pixel(window.get(), 250, 150), kGreen);
   EXPECT_EQ(WindowServer::pixel(window.get(), 150, 150), kRed) << "outside the dirty rectangle";
}

TEST_F(ViewDrawingTest, HiddenViewsAndWindowsOrderedOutDoNotDraw)
{
   child->setHidden(true);
   window->orderOut(nullptr);
   WindowServer::displayAll();
   EXPECT_TRUE(content->drawn.empty());
   // The views kept their dirty state while the window was out, so showing it is enough for the
   // content to draw once.
   window->orderFront(nullptr);
   WindowServer::displayAll();
   EXPECT_EQ(content->drawn.size(), 1u);
   EXPECT_TRUE(child->drawn.empty());
   EXPECT_TRUE(child->needsDisplay()) << "kept for when it shows";
}

TEST_F(ViewDrawingTest, AHighDensityScreenDoublesTheBackingStore)
{
   WindowServer::setScreens({WindowServer::screenWithFrame(NSMakeRect(0, 0, 1920, 1080), 2)});
   window->setFrame(window->frame()); // the backing store follows the screen
   WindowServer::displayAll();
   EXPECT_EQ(WindowServer::pixel(window.get(), 599, 0), kRed);
   // At scale 2 the store is 600 × 400 pixels. The child's left edge is column 20, and its lower
   // edge is 40 pixels up, making row 359 its lowest.
   EXPECT_EQ(WindowServer::pixel(window.get(), 20, 359), kBlue);
}

TEST_F(ViewTest, ConversionsAndHitTestingFollowTheViewTree)
{
   auto window = titledWindow();
   auto* a = new NSView(NSMakeRect(10, 20, 100, 100));
   auto* b = new NSView(NSMakeRect(5, 5, 10, 10));
   a->addSubview(b);
   window->contentView()->addSubview(a);
   a->release();
   b->release();

   // A null view stands for window coordinates: 16 - 10 - 5 = 1 and 26 - 20 - 5 = 1. The way back
   // to a adds only b's own offset, giving 6.
   const NSPoint inB = b->convertPoint(NSPoint{16, 26}, nullptr);
   EXPECT_EQ(inB.x, 1);
   EXPECT_EQ(inB.y, 1);
   const NSPoint back = b->convertPointToView(NSPoint{1, 1}, a);
   EXPECT_EQ(back.x, 6);
   EXPECT_EQ(back.y, 6);
   EXPECT_EQ(window->contentView()->hitTest(NSPoint{16, 26}), b);
   // With x 9 the point is just left of a, which starts at 10, so the content view itself is hit.
   EXPECT_EQ(window->contentView()->hitTest(NSPoint{9, 26}), window->contentView());
   EXPECT_EQ(b->window(), window.get());
   // The tree holds the only other reference, so b needs one of its own to be examined after its
   // removal.
   b->retain();
   b->removeFromSuperview();
   EXPECT_EQ(b->window(), nullptr);
   EXPECT_EQ(b->superview(), nullptr);
   EXPECT_EQ(b->nextResponder(), nullptr);
   b->release();
}
