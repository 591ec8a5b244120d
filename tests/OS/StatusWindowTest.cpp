/*
 * Drives a StatusWindow over lines held in memory and checks the effect through the window list,
 * dirty rectangles and pixels that NSApplication and WindowServer expose. Painting takes two
 * steps: update() marks an area from the modified flags, and WindowServer::displayAll() then draws
 * it and clears the flags of the rows drawn. Tests therefore call displayAll() once after opening
 * the window, so that later marks and pixels come from their own changes. The rest follow the
 * window's life through hiding, closing by the user, destruction and a refused quit.
 */
#include "OS/Mac/Font.h"
#include "OS/Mac/StatusWindow.h"
#include "OS/Mac/WindowManager.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/WindowServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The whole 32-bit value is compared, so a black pixel with less than full alpha would count as
// text in rowShowsText.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Lines held in memory; rows past the end read as empty, as a contents object that has none.
class FakeContents : public iStatusWindow::iContents
{
public:
   // modified_ takes its size from lines_, not from the parameter, which has been moved from by
   // then. This relies on lines_ being declared before modified_, since members are initialised in
   // declaration order.
   FakeContents(std::vector<std::wstring> lines, int columns = 40)
      : lines_(std::move(lines)), modified_(lines_.size(), false), columns_(columns)
   {
   }

   XY<int> getDimensions() const override { return XY<int>(columns_, int(lines_.size())); }
   LightweightString<wchar_t> getLineText(int i) const override
   {
      return i < int(lines_.size()) ? LightweightString<wchar_t>(lines_[i].c_str()) : LightweightString<wchar_t>();
   }
   // Unlike getLineText, the flag methods take no index past the end: i must be below the number
   // of lines.
   bool isLineModified(int i) const override { return modified_[i]; }
   void clearLineModified(int i) override { modified_[i] = false; }

   void change(int i, const std::wstring& text)
   {
      lines_[i] = text;
      modified_[i] = true;
   }
   // Sets the flag alone, for tests that look at the marked area and not at the pixels.
   void markModified(int i) { modified_[i] = true; }
   bool modified(int i) const { return modified_[i]; }

private:
   std::vector<std::wstring> lines_;
   std::vector<bool> modified_;
   int columns_;
};

class CountingCloseHandler : public iStatusWindow::iEventHandler
{
public:
   void onClose() const override { ++closes; }
   // Mutable because the interface declares onClose const, yet the call has to be counted.
   mutable int closes = 0;
};

// A window whose delegate refuses every close, as the root window's does.
class RefusingDelegate : public NSWindowDelegate
{
public:
   bool windowShouldClose(NSWindow*) override { return false; }
};

// Only row 0 has text, 40 characters to match the default column count of FakeContents. The other
// rows are empty, so text seen in one of them was put there by the test. A count below 1 still
// gives row 0.
std::vector<std::wstring> numberedLines(int count)
{
   std::vector<std::wstring> lines;
   lines.push_back(L"Status line 0 is the longest line of all");
   for (int i = 1; i < count; ++i)
      lines.push_back(L"");
   return lines;
}

// True when some pixel of the row band (top-down rows of 15 pixels) is not black.
bool rowShowsText(NSWindow* window, int row, int width)
{
   // Row 2, for example, covers y = 30 to 44.
   for (int y = row * 15; y < row * 15 + 15; ++y)
      for (int x = 0; x < width; ++x)
         if (WindowServer::pixel(window, x, y) != kOpaqueBlack)
            return true;
   return false;
}

class StatusWindowTest : public testing::Test
{
protected:
   void SetUp() override
   {
      WindowServer::reset();
      NSApplication::sharedApplication();
   }

   Zb::Ptr<FakeContents> contents_{new FakeContents(numberedLines(20))};
};

TEST_F(StatusWindowTest, OpensAWindowOfFifteenPixelRowsAsWideAsTheFirstRow)
{
   Zb::Ptr<StatusWindow> status(new StatusWindow(contents_, true, true));
   NSWindow* window = status->getWindow();
   ASSERT_NE(window, nullptr);

   // Measures row 0 separately with the font the window is expected to use, so the width is not
   // tied to one font file's metrics.
   Font font(L"Courier", 15, 1, 15);
   const int width = font.measure(contents_->getLineText(0), -1).x;
   // The frame includes the title bar; taking it off leaves the area that must equal 20 * 15 =
   // 300.
   const NSRect content = window->contentRectForFrameRect(window->frame());
   EXPECT_EQ(content.size.width, width) << "the width of row 0 in 15-pixel bold Courier";
   EXPECT_EQ(content.size.height, 300) << "20 rows of 15 pixels";
   EXPECT_EQ(content.origin.x, 0);
   EXPECT_EQ(content.origin.y, 0) << "at the bottom-left corner of the primary screen";
   EXPECT_EQ(window->styleMask(), NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable);
   EXPECT_EQ(window->title(), "Status Window");
   EXPECT_TRUE(status->isVisible());
   EXPECT_TRUE(window->isKeyWindow());
   EXPECT_EQ(window->contentView(), status->getView());
}

TEST_F(StatusWindowTest, WithoutRowsTheWindowHasNoHeight)
{
   // With no lines the height is 0 * 15 = 0, and the bound in getLineText gives an empty text
   // should row 0 be asked for.
   Zb::Ptr<FakeContents> empty(new FakeContents({}));
   Zb::Ptr<StatusWindow> status(new StatusWindow(empty, false, true));
   ASSERT_NE(status->getWindow(), nullptr);
   EXPECT_EQ(status->getWindow()->contentRectForFrameRect(status->getWindow()->frame()).size.height, 0);
}

TEST_F(StatusWindowTest, StartsHiddenWhenAskedAndShowsOnce)
{
   Zb::Ptr<StatusWindow> status(new StatusWindow(contents_, false, false));
   EXPECT_FALSE(status->isVisible());
   EXPECT_EQ(status->getWindow(), nullptr);
   EXPECT_FALSE(status->isDocked());

   status->setVisible(true);
   NSWindow* first = status->getWindow();
   status->setVisible(true);
   EXPECT_EQ(status->getWindow(), first) << "a shown window is not made again";
   // The count also rules out a second window made beside the first, which comparing pointers
   // would not show.
   EXPECT_EQ(NSApplication::sharedApplication()->windows().size(), 1u);
}

TEST_F(StatusWindowTest, DrawsTheRowsFromTheTopAndClearsTheirModifiedFlags)
{
   // The flag is set before the window exists, so its clearing below is the work of the first full
   // draw.
   contents_->change(2, L"WWWWWWWW");
   Zb::Ptr<StatusWindow> status(new StatusWindow(contents_, false, true));
   WindowServer::displayAll();
   NSWindow* window = status->getWindow();
   const int width = int(status->getView()->frame().size.width);

   EXPECT_TRUE(rowShowsText(window, 0, width)) << "row 0 is at the top";
   EXPECT_FALSE(rowShowsText(window, 1, width)) << "an empty row is all black";
   EXPECT_TRUE(rowShowsText(window, 2, width));
   // Tells the drawing direction: drawn from the bottom up, row 0's text would land here.
   EXPECT_FALSE(rowShowsText(window, 19, width));
   EXPECT_FALSE(contents_->modified(2));
}

TEST_F(StatusWindowTest, UpdateMarksOneBandFromTheFirstToTheLastModifiedRow)
{
   Zb::Ptr<StatusWindow> status(new StatusWindow(contents_, false, true));
   // Uses up the area marked by opening the window; without it the rectangle below would not be
   // update()'s alone.
   WindowServer::displayAll();
   contents_->markModified(3);
   contents_->markModified(7);

   status->update();

   const std::vector<NSRect> dirty = WindowServer::dirtyRects(status->getView());
   ASSERT_EQ(dirty.size(), 1u);
   // Rows 3 to 7 lie 45 to 120 pixels below the top of a view 300 pixels high.
   EXPECT_EQ(dirty[0].origin.y, 300 - 120);
   // Five rows of 15 pixels: rows 4 to 6 are inside the band although their flags are not set.
   EXPECT_EQ(dirty[0].size.height, 75);
   EXPECT_EQ(dirty[0].size.width, status->getView()->frame().size.width);
}

TEST_F(StatusWindowTest, UpdateWithoutModifiedRowsMarksNothing)
{
   Zb::Ptr<StatusWindow> status(new StatusWindow(contents_, false, true));
   WindowServer::displayAll();
   status->update();
   EXPECT_TRUE(WindowServer::dirtyRects(status->getView()).empty());
}

TEST_F(StatusWindowTest, RepaintShowsChangedRowsAndKeepsTheFlagOfRowsOutsideTheBand)
{
   Zb::Ptr<StatusWindow> status(new StatusWindow(contents_, false, true));
   WindowServer::displayAll();
   NSWindow* window = status->getWindow();
   const int width = int(status->getView()->frame().size.width);
   ASSERT_FALSE(rowShowsText(window, 4, width));

   contents_->change(4, L"WWWWWWWW");
   // Marks row 4 only, y = 60 to 74. Row 15 starts at y = 225, so the coming draw passes it by and
   // must leave its flag set for a later repaint.
   status->update();
   contents_->change(15, L"WWWWWWWW"); // changed after the band was marked
   WindowServer::displayAll();

   EXPECT_TRUE(rowShowsText(window, 4, width)) << "the changed row is repainted where it is drawn";
   EXPECT_FALSE(contents_->modified(4));
   EXPECT_TRUE(contents_->modified(15)) << "a row that was not redrawn stays modified";
   EXPECT_FALSE(rowShowsText(window, 15, width));

   status->handleModifications();
   WindowServer::displayAll();
   EXPECT_TRUE(rowShowsText(window, 15, width)) << "handleModifications repaints everything";
   EXPECT_FALSE(contents_->modified(15));
}

TEST_F(StatusWindowTest, UserCloseForgetsTheWindowWithoutTellingTheHandlerAndShowMakesANewOne)
{
   Zb::Ptr<CountingCloseHandler> handler(new CountingCloseHandler);
   Zb::Ptr<StatusWindow> status(new StatusWindow(contents_, false, true));
   status->setEventHandler(handler);
   NSWindow* first = status->getWindow();
   // The number is kept because the window may be gone after the close, and a new window could get
   // the same address.
   const NSInteger firstNumber = first->windowNumber();

   first->performClose(nullptr);

   EXPECT_FALSE(status->isVisible());
   EXPECT_EQ(status->getWindow(), nullptr);
   EXPECT_EQ(status->getView(), nullptr);
   EXPECT_EQ(handler->closes, 0) << "the handler is stored, never called";
   EXPECT_TRUE(NSApplication::sharedApplication()->windows().empty());
   status->update(); // hidden: nothing to mark, nothing to crash
   status->handleModifications();

   status->setVisible(true);
   ASSERT_NE(status->getWindow(), nullptr);
   EXPECT_NE(status->getWindow()->windowNumber(), firstNumber);
   EXPECT_TRUE(status->isVisible());
}

TEST_F(StatusWindowTest, SetVisibleFalseAndDestructionCloseTheWindow)
{
   Zb::Ptr<StatusWindow> status(new StatusWindow(contents_, false, true));
   status->setVisible(false);
   EXPECT_FALSE(status->isVisible());
   EXPECT_TRUE(NSApplication::sharedApplication()->windows().empty());

   status->setVisible(true);
   EXPECT_EQ(NSApplication::sharedApplication()->windows().size(), 1u);
   // Drops the reference held here, so the destructor has to close the window that is still shown.
   status = nullptr;
   EXPECT_TRUE(NSApplication::sharedApplication()->windows().empty());
}

TEST_F(StatusWindowTest, RefusedQuitLeavesTheWindowShownAndNoDelegatePointingAtTheGoneStatusWindow)
{
   NSApplication* app = NSApplication::sharedApplicationOfClass<CustomApp>();
   AppDelegate appDelegate;
   app->setDelegate(&appDelegate);
   WindowServer::setTerminationHook([] {}); // closing the last window asks to terminate

   Zb::Ptr<StatusWindow> status(new StatusWindow(contents_, false, true));
   // The extra reference keeps the window usable after the StatusWindow has forgotten it; the
   // release() near the end balances it.
   NSWindow* statusWindow = NSRetain(status->getWindow());
   // Listed after the status window, like the root window, and refusing like it.
   RefusingDelegate refusing;
   // The order matters: the status window is asked first and agrees, then this one refuses, which
   // turns the whole answer into a cancel after the status window has already let go.
   auto* root = new NSWindow(NSMakeRect(100, 100, 400, 300), NSWindowStyleMaskTitled, NSBackingStoreBuffered, false);
   root->setDelegate(&refusing);

   EXPECT_EQ(appDelegate.applicationShouldTerminate(app), NSTerminateCancel);
   EXPECT_EQ(status->getWindow(), nullptr) << "the status window forgot its window at the question";
   EXPECT_TRUE(statusWindow->isVisible()) << "the refused quit leaves it on screen";

   // The window is still on screen at this point. A delegate left set would be called through a
   // dead pointer by the next applicationShouldTerminate.
   status = nullptr;
   EXPECT_EQ(statusWindow->delegate(), nullptr) << "no delegate outlives the status window's link";
   EXPECT_EQ(appDelegate.applicationShouldTerminate(app), NSTerminateCancel) << "asking again is safe";
   statusWindow->performClose(nullptr);
   EXPECT_FALSE(statusWindow->isVisible());

   statusWindow->release();
   root->setDelegate(nullptr);
   root->close();
   // The application object outlives this test while appDelegate is a local, so the link has to go
   // before the scope ends.
   app->setDelegate(nullptr);
   WindowServer::setTerminationHook(nullptr);
}

} // namespace
