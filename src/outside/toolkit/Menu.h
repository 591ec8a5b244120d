#pragma once

#include "OS/Rectangle.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/MenuData.h"

#include <functional>
#include <vector>

// A pop-up menu: shows the entries of its menu data one under another, the first at the
// top, each kEntryHeight pixels high and as wide as the menu, which is never narrower than
// its longest entry needs (calcNaturalWidth). A left click (press then
// release on the same enabled entry) chooses it. The entry under the pointer is
// highlighted; the arrow keys move the highlight and Return chooses it (DialogueRules sends
// them while the menu is the topmost one). An entry whose text is "-" is a separator.
class TOOLKIT_API Menu : public Glob
{
public:
   static constexpr int kEntryHeight = 20;
   // MenuItem flags the menu draws: a check mark before the text, an arrow after it (the
   // entry has options or sub-entries below), a group header.
   static constexpr int kCheckedFlag = 0x10000;
   static constexpr int kSubMenuFlag = 0x20000;
   static constexpr int kHeaderFlag = 0x40000;

   // An entry as shown: its rectangle in the menu's own coordinates, y up (x0 left, y0
   // bottom, x1 right, y1 top), the index of its item in the menu data, and the positions
   // in the shown list of the entries before and after it (0xFFFF: none).
   struct ShownEntry
   {
      Zb::Rectangle<int> rect;
      unsigned short item = MenuData::kNoItem;
      unsigned short prev = MenuData::kNoItem;
      unsigned short next = MenuData::kNoItem;
   };

   // A menu's creation record from its items: an owner (may be null) and a border type kept
   // for the toolkit; as wide as the widest item and as tall as the items.
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const std::vector<MenuItem>& items, Glob* owner, int borderType);
      std::vector<MenuItem> items;
      Glob* owner = nullptr;
      int borderType = 0;
   };

   explicit Menu(const GlobCreationInfo& info);
   explicit Menu(const InitArgs& args);
   Menu(const MenuData& data, const GlobCreationInfo& info);
   ~Menu() override;
   // A pop-up of the data at a root point: below and right of it where the screen has room,
   // else moved onto the screen.
   static Menu* popUpAt(const MenuData& data, const XY<int>& rootPoint);

   const MenuData& getMenuData() const { return data_; }
   // Replaces the entries and lays them out again.
   void setMenuData(const MenuData& data);
   // Removes the entry at an index of the menu data.
   void removeItem(unsigned short index);
   const std::vector<ShownEntry>& getShownEntries() const { return shown_; }

   // The item last chosen (empty when none) and how many choices were made.
   const MenuItem& getChosenItem() const { return chosen_; }
   unsigned chosenCount() const { return chosenCount_; }
   // Called with each entry chosen.
   void setChoiceHandler(std::function<void(const MenuItem&)> handler) { handler_ = std::move(handler); }

   int handleEvent(Event& event) override;
   void draw() override;

   // The highlighted entry's position in the shown list; kNoItem for none.
   unsigned short getHighlight() const { return highlight_; }
   void setHighlight(unsigned short shown);
   // Moves the highlight by `step` entries over the ones that can be chosen.
   void moveHighlight(int step);
   // Chooses the highlighted entry, as a click on it does.
   void chooseHighlighted();
   // The width the entries' texts need.
   int calcNaturalWidth() const;

   static void registerUIThemeParams();

private:
   void choose(unsigned short shown);
   void layout();
   // The shown entry under an own point, or kNoItem.
   unsigned short entryAt(const XY<int>& local) const;

   MenuData data_;
   std::vector<ShownEntry> shown_;
   unsigned short pressed_ = MenuData::kNoItem;
   unsigned short highlight_ = MenuData::kNoItem;
   MenuItem chosen_;
   unsigned chosenCount_ = 0;
   std::function<void(const MenuItem&)> handler_;
};
