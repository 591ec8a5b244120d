/*
 * Checks where hint and tip windows are put, how large they become, what text they show and when
 * they close. Position and size are read from static calculations and from the arguments built for
 * a tip, with no window on screen. The lifetime tests make real windows and watch them through
 * GlobHandle, which reports a deleted widget as invalid where a raw pointer would dangle. Heights
 * and widths are compared with measurements of the default font, so no pixel size of a glyph is
 * written down.
 */
#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/TipWindow.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetLocator.h"

#include "support/RootWindow.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

class HintWindowTest : public ZbTest::ToolkitRootFixture
{
protected:
   // The hint window is shut down first, while the base fixture has not yet begun its own
   // tear-down.
   void TearDown() override
   {
      HintWindow::shutdown();
      ToolkitRootFixture::TearDown();
   }
};

TEST_F(HintWindowTest, APositionPutsTheWindowBesideItsAnchorOrItsRegion)
{
   // Y grows upwards here: above is 200 + 40 + 5 = 245, and below is 200 - 5 - 30 = 165. On the
   // other axis the window is centred on its anchor, so beside it y is 200 + (40 - 30) / 2 = 205.
   auto* anchor = new Glob(100, 40);
   anchor->setPos(300, 200); // x 300..400, y 200..240
   const XY<int> size(80, 30);
   struct Row
   {
      const char* what;
      int32_t relativity;
      uint16_t gap;
      bool region;
      XY<int> at;
   } rows[] = {
      {"left of", eLeftOf, 5, false, XY<int>(300 - 5 - 80, 205)},
      {"right of", eRightOf, 5, false, XY<int>(405, 205)},
      {"above", eAbove, 5, false, XY<int>(310, 245)},
      {"below", eBelow, 5, false, XY<int>(310, 200 - 5 - 30)},
      {"right of the region", eRightOf, 0, true, XY<int>(300 + 60, 200 + 10 - 15)},
      {"tied to nothing: centred", eNotRelative, 5, false, XY<int>((800 - 80) / 2, (600 - 30) / 2)},
   };
   for (const Row& row : rows) {
      WidgetPosition position;
      position.relativity = row.relativity;
      position.anchor = anchor;
      position.gap = row.gap;
      // The region is relative to the anchor's corner and replaces its full extent. Its right
      // edge, 60, gives x 360, and the middle of 0..20 gives y 200 + 10 - 15 = 195.
      if (row.region) {
         position.region[0] = 40;
         position.region[1] = 0;
         position.region[2] = 60;
         position.region[3] = 20;
      }
      const XY<int> at = HintWindow::calcPosition(size, position, 0);
      EXPECT_EQ(at.x, row.at.x) << row.what;
      EXPECT_EQ(at.y, row.at.y) << row.what;
   }

   // With the anchor at x 10, an 80 wide window to its left would start at -70 or less, so the
   // margin of 4 passed as the last argument decides x.
   WidgetPosition edge;
   edge.relativity = eLeftOf;
   edge.anchor = anchor;
   anchor->setPos(10, 200);
   EXPECT_EQ(HintWindow::calcPosition(size, edge, 4).x, 4) << "kept inside the root window, off its edge";
}

TEST_F(HintWindowTest, MakeShowsOneWindowMarksTheHintAndAClickClosesIt)
{
   auto* anchor = new Glob(100, 40);
   anchor->setIdString("anchor");
   WidgetPosition position;
   position.relativity = eBelow;
   position.anchor = anchor;
   const Hint first(UIString(L"First"), 7001);
   const Hint second(UIString(L"Second\nline"), 7002);
   // Cleared beforehand, so that the check of hasBeenIssued below can pass only if make sets the
   // mark.
   first.setIssued(false);
   second.setIssued(false);

   HintWindow* window = HintWindow::make(first, position);
   ASSERT_NE(window, nullptr);
   const GlobHandle<HintWindow> firstWindow(window);
   EXPECT_TRUE(first.hasBeenIssued());
   EXPECT_EQ(HintWindow::make(Hint(UIString(), 7003), position), nullptr) << "nothing to say";
   HintWindow* replacing = HintWindow::make(second, position);
   EXPECT_FALSE(firstWindow.valid()) << "one hint at a time";
   ASSERT_EQ(ZbTest::findWidget("HintWindow"), replacing);
   EXPECT_EQ(replacing->getText(), LightweightString<wchar_t>(L"Second\nline"));
   // calcSize of a single line is the yardstick: the line feed in the second hint has to add
   // height.
   EXPECT_GT(replacing->height(), HintWindow::calcSize(L"Second").y) << "two lines";
   // Each paragraph becomes a line of the text, and the link keeps its words but loses its
   // address.
   const Hint marked(UIString(L"<p>New here.</p><p>See <a href=\"https://host/whatsnew\">what is new</a></p>"), 7004);
   marked.setIssued(false);
   HintWindow* words = HintWindow::make(marked, position);
   ASSERT_NE(words, nullptr);
   EXPECT_EQ(words->getText(), LightweightString<wchar_t>(L"New here.\nSee what is new")) << "words, not tags";
   replacing = words;

   ZbTest::click(replacing);
   // Pending calls and one turn are run before looking, so a close that the click only queues has
   // taken place by then.
   Glib::runPendingCalls();
   Glib::runTurn();
   EXPECT_EQ(ZbTest::findWidget("HintWindow"), nullptr);
}

TEST_F(HintWindowTest, ATipWindowSizesItsParagraphsByTheirLinesAndWidestLine)
{
   const int pad = 12;
   const int lineH = ControlLook::lineHeight(Glib::getDefaultFont(0));
   const int wide = StatusMessage::calcDefaultWidth();
   const std::wstring longText =
      L"Drag the clip from the bin onto the timeline, then trim its head until the cut lands on the beat of the "
      L"music, and play the sequence from the start to watch the cut as a viewer of the finished film will see it";
   struct Row
   {
      const char* what;
      std::wstring text;
      // Zero means that the count depends on the font, and only more than one line is asked for.
      int lines;
      bool oneLineWidth;
   } rows[] = {
      {"one short line keeps its own width", L"Press play", 1, true},
      {"a line feed starts a line", L"Press play\nthen stop", 2, false},
      {"a long text wraps at the default width", longText, 0, false},
   };
   for (const Row& row : rows) {
      const TipWindow::InitArgs args(UIString(row.text.c_str()), eRightOf, pad);
      // Text wraps inside the padding on both sides, hence the default width less 24. The same
      // padding returns in the height: two lines need 2 * lineH + 24.
      const int lines = HTMLRenderer::calcNumDisplayLines(args.paragraphs, wide - 2 * pad);
      if (row.lines > 0)
         EXPECT_EQ(lines, row.lines) << row.what;
      else
         EXPECT_GT(lines, 1) << row.what;
      EXPECT_EQ(args.height, lines * lineH + 2 * pad) << row.what;
      // Only a text of one line shrinks the tip to its own width. The two short lines of the
      // second row still get the default width.
      EXPECT_EQ(args.width, row.oneLineWidth ? HTMLRenderer::calcMaxWidth(args.paragraphs) + 2 * pad : wide) << row.what;
   }
   // Every word of a wrapped text is on some line, in order, and no line is wider than asked.
   const HTMLRenderer::Document doc = TipWindow::makeParagraphs(longText.c_str());
   const std::vector<HTMLRenderer::Line> laid = HTMLRenderer::layout(doc, 200, Glib::getDefaultFont(0));
   std::wstring words;
   for (const HTMLRenderer::Line& line : laid) {
      int w = 0;
      for (const HTMLRenderer::Run& run : line) {
         w += ControlLook::textWidth(run.text, Glib::getDefaultFont(0));
         // Runs are rejoined with single spaces. This can equal the source only because that text
         // has single spaces throughout and the runs carry none at their ends.
         words += (words.empty() ? L"" : L" ") + std::wstring(run.text.c_str());
      }
      EXPECT_LE(w, 200);
   }
   EXPECT_EQ(words, longText);
   EXPECT_EQ(HTMLRenderer::calcNumDisplayLines(HTMLRenderer::Document(), 200), 1) << "nothing still takes a line";

   // Plain text in the tip's text colour, readable on its background.
   ASSERT_FALSE(doc.empty());
   EXPECT_EQ(doc[0].runs[0].colour, UifStd::getColourScheme().tipText());
}

TEST_F(HintWindowTest, TheWindowClosesWithTheWidgetItStandsBeside)
{
   // The rows delete these widgets for good, so their order matters: the form anchors all three
   // rows and must go last, after its child.
   auto* form = new Glob(200, 100);
   auto* field = form->createChild<Glob>(GlobCreationInfo(50, 20));
   auto* other = new Glob(100, 40);
   const Hint hint(UIString(L"Name the project"), 7010);
   struct Row
   {
      const char* what;
      Glob* anchor;
      Glob* deleted;
      bool stays;
   } rows[] = {
      {"another widget goes", form, other, true},
      {"the anchor's child goes", form, field, true},
      {"the anchor goes", form, form, false},
   };
   for (const Row& row : rows) {
      hint.setIssued(false);
      WidgetPosition position;
      position.relativity = eRightOf;
      position.anchor = row.anchor;
      const GlobHandle<HintWindow> window(HintWindow::make(hint, position));
      ASSERT_TRUE(window.valid()) << row.what;
      delete row.deleted;
      EXPECT_EQ(window.valid(), row.stays) << row.what;
   }

   auto* anchor = new Glob(100, 40);
   // One hint object serves every window of this test, so its issued mark is cleared again before
   // each make.
   hint.setIssued(false);
   WidgetPosition nowhere;
   nowhere.relativity = eNotRelative;
   // The anchor is set although the position is not relative to it, which shows that the
   // relativity, not the pointer, ties the window to a widget's life.
   nowhere.anchor = anchor;
   const GlobHandle<HintWindow> centred(HintWindow::make(hint, nowhere));
   delete anchor;
   EXPECT_TRUE(centred.valid()) << "a hint tied to no widget stays";
}
