// The subclip preview window: its size from the subclip's editable attributes, the card that
// lists them (never the tape name), and renaming through the title line.
#include "RootCanvasFixture.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/LogAttributeMap.h"
#include "outside/editorpanels/TileView.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UifStd.h"
#include "project/rooms/SubclipPreviewWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ZbTest;

namespace {

// Builds the subclip preview window on a subclip in a small project and checks its size, its card
// of attributes, and edits made through the card's table and the title line. The fixture opens the
// root window and the project before it makes the subclip, and giveAttributes sets the fields
// before a window is built, since both size and card follow from them. What is typed into the
// window is checked on the subclip itself, not on the widgets.
constexpr uint32_t kEditable = LogAttribute::eEditable;

// Number 2 gives "Field 2", "field2" and the type eFirstCustomType + 2, so different numbers do
// not clash. The result depends on the arguments alone, so a test can build the same attribute
// again to look up its value.
LogAttribute custom(int n, uint32_t flags)
{
   const std::wstring name = L"Field " + std::to_wstring(n);
   return LogAttribute(UIString(name.c_str()), ("field" + std::to_string(n)).c_str(), 'u', flags, 20,
                       LogAttribute::eType(LogAttribute::eFirstCustomType + n));
}

class SubclipPreviewWindowTest : public RootCanvasFixture
{
protected:
   void SetUp() override
   {
      RootCanvasFixture::SetUp();
      openRoot(1280, 720);
      openProject(L"Subclips");
      subclip_ = EditManager::makeNewClip(1, 2, 3.0, Zb::eFrameRateNone, Cookie()).getEdit();
      ASSERT_TRUE(subclip_);
      subclip_->setName(L"Beach (subclip 1)", false);
      subclip_->content().setLogType(eLogSubclip);
   }

   // The project's custom fields: `editable` editable ones and `readOnly` others; with `tape`
   // the edit also carries an editable tape attribute (type 23).
   void giveAttributes(int editable, int readOnly, bool tape)
   {
      // The editable fields come first, so custom(0, kEditable) is the card's first row whenever
      // there is one.
      std::vector<LogAttribute> fields;
      for (int i = 0; i < editable + readOnly; ++i)
         fields.push_back(custom(i, i < editable ? kEditable : 0));
      ASSERT_TRUE(Zb::CurrentProject::setCustomAttributes(fields));
      if (tape) {
         LogAttributeMap values;
         // The attribute is editable, so only its type can keep it off the card. Nothing here
         // takes it off the subclip again, which is why the case that uses it comes last.
         values.add(LogAttribute(UIString(L"Tape"), "tape", 'u', kEditable, 10, LogAttribute::eType(23)), "T001");
         subclip_->addAttributes(values);
      }
   }

   EditPtr subclip_;
};

TEST_F(SubclipPreviewWindowTest, TheWindowHoldsTheTileAndACardOfAtMostTenEditableRows)
{
   const int r = UifStd::getRowHeight();
   const int g = UifStd::getWidgetGap();
   const XY<int> tile = SubclipPreviewWindow::calcThumbSize();
   const XY<int> picture = ImageSizeUtils::calcImageSize(3);
   EXPECT_EQ(tile.x, picture.x + 2 * ImageSizeUtils::calcTileBorderSize());
   EXPECT_EQ(tile.y, picture.y + 2 * ImageSizeUtils::calcTileBorderSize());

   const struct
   {
      const char* name;
      int editable;
      int readOnly;
      bool tape;
      int rows;
   } cases[] = {
      {"no editable attributes", 0, 3, false, 0},
      {"three editable among read-only ones", 3, 2, false, 3},
      {"twelve editable: capped at ten rows", 12, 0, false, 10},
      {"an editable tape attribute is never listed", 1, 0, true, 1},
   };
   for (const auto& c : cases) {
      giveAttributes(c.editable, c.readOnly, c.tape);
      // Below the tile come the attribute rows, then a gap, one more row height and another gap.
      // With a row height of 20 and a gap of 4, ten rows add 200 + 28 pixels to the tile's height.
      const XY<int> expected = TipWindowBase::calcSizeFor(XY<int>(tile.x, tile.y + c.rows * r + g + r + g), 3);
      EXPECT_EQ(SubclipPreviewWindow::calcSize(subclip_), expected) << c.name;

      std::unique_ptr<SubclipPreviewWindow> window(new SubclipPreviewWindow(SubclipPreviewWindow::InitArgs(subclip_)));
      EXPECT_EQ(window->width(), expected.x) << c.name;
      EXPECT_EQ(window->height(), expected.y) << c.name;
      CustomFileCard* card = window->getCard();
      ASSERT_NE(card, nullptr) << c.name;
      ASSERT_NE(window->getTile(), nullptr) << c.name;
      EXPECT_FALSE(window->getTile()->isActive()) << c.name << ": the tile does not react";
      EXPECT_EQ(window->getTile()->getCookie(), subclip_->getCookie()) << c.name;
      // The cap of ten limits the window's height, not the list: with twelve editable fields the
      // card still holds all twelve, so the count is not compared with c.rows.
      EXPECT_EQ(card->getAttributes().size(), size_t(std::min(c.editable, 12))) << c.name;
      for (const LogAttribute& listed : card->getAttributes()) {
         EXPECT_NE(int(listed.getType()), 23) << c.name;
         EXPECT_TRUE(listed.getFlags() & kEditable) << c.name;
      }
      // Column 0 holds the names and column 1 the values, so the cursor stands on the first value,
      // even in the case without rows.
      EXPECT_EQ(card->getTable()->getCurPos(), XY<int>(1, 0)) << c.name << ": ready for the first value";
      const Zb::Rectangle<int> area = window->getUserArea();
      // y counts up here, so y1 is the top of the user area and y0 its bottom.
      EXPECT_EQ(window->getTile()->ypos() + window->getTile()->height(), area.y1) << c.name << ": the tile at the top";
      EXPECT_EQ(card->ypos(), area.y0) << c.name << ": the card at the bottom";
      EXPECT_EQ(card->height(), area.y1 - area.y0 - tile.y - g) << c.name;
   }
}

TEST_F(SubclipPreviewWindowTest, TypingAValueStoresItInTheSubclip)
{
   giveAttributes(2, 0, false);
   std::unique_ptr<SubclipPreviewWindow> window(new SubclipPreviewWindow(SubclipPreviewWindow::InitArgs(subclip_)));
   TableWidget* table = window->getCard()->getTable();
   ASSERT_TRUE(table->editCell(XY<int>(1, 0), L"Sunset"));
   // Read from the subclip through an attribute built anew, which shows that the value was stored
   // there and not just in the table.
   EXPECT_EQ(std::string(subclip_->getAttribute(custom(0, kEditable)).c_str()), "Sunset");
   EXPECT_FALSE(table->editCell(XY<int>(0, 0), L"Renamed")) << "the name column is read-only";
}

TEST_F(SubclipPreviewWindowTest, ATitleOtherThanTheSubclipsNameRenamesIt)
{
   std::unique_ptr<SubclipPreviewWindow> window(new SubclipPreviewWindow(SubclipPreviewWindow::InitArgs(subclip_)));
   TextBox* title = window->getTitleWidget();
   ASSERT_NE(title, nullptr);
   // The rows act on one subclip in turn: the first types the name it already has, the second
   // renames it, and the third repeats the new name, which must stay as it is.
   const struct
   {
      const wchar_t* typed;
      const wchar_t* nameAfter;
   } cases[] = {
      {L"Beach (subclip 1)", L"Beach (subclip 1)"},
      {L"Sunset", L"Sunset"},
      {L"Sunset", L"Sunset"},
   };
   for (const auto& c : cases) {
      title->setString(UIString(c.typed));
      // Return commits the line, as the user would.
      title->handleKeyboardEvent(13);
      EXPECT_EQ(subclip_->getName(), LightweightString<wchar_t>(c.nameAfter)) << narrow(c.typed);
   }
}

} // namespace
