#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"

#include <vector>

// A list of lines of text, top down, rows of one height, from the top row (the scroll
// position). A left click on a row selects it (with multiple selection on, a click with
// Control or Shift held adds or removes it), a click below the rows clears the selection;
// each click then sends clickMsg() to the message target (sendMsg, the list as sender), the
// parent when none was set. The wheel scrolls by rows; when the rows do not all fit, a scroll
// bar at the right edge shows where the view is and a click on its track pages. The row
// under the pointer is hinted. A hint text is shown while the list is empty. User-interface
// thread only.
class TOOLKIT_API ScrollList : public Glob
{
public:
   explicit ScrollList(const GlobCreationInfo& info);
   ~ScrollList() override;

   // The message of a click: "ScrollList::click".
   static const char* clickMsg();

   // Multiple selection on or off; the two further flags are kept for the toolkit.
   void multiSelect(bool on, bool dragSelect, bool keepOnClick);
   bool isMultiSelect() const { return multi_; }
   void setHintText(const UIString& hint);
   const UIString& getHintText() const { return hint_; }
   void setRowHeight(int height);
   int getRowHeight() const { return rowHeight_; }
   void setMessageTarget(Glob* target);

   // Lines: replacing them clears the selection.
   void clear();
   void addItem(const LightweightString<wchar_t>& text);
   void setItems(const std::vector<LightweightString<wchar_t>>& items);
   const std::vector<LightweightString<wchar_t>>& getItems() const { return items_; }
   unsigned getNumItems() const { return unsigned(items_.size()); }
   // The index of the first line equal to text (letter case ignored on request); -1 none.
   int findItem(const LightweightString<wchar_t>& text, bool ignoreCase) const;

   // Selection: the first selected index, -1 when none.
   int getSelectedItem() const;
   LightweightString<wchar_t> getSelectedText() const;
   std::vector<unsigned> getSelectedItems() const;
   bool hasSelection() const { return getSelectedItem() >= 0; }
   bool isSelected(unsigned index) const;
   // Selects the line (adding it to the selection when `add` and multiple selection is on);
   // an index without line clears the selection.
   void select(int index, bool add = false);
   void clearSelection();
   // A click of the user on the line (-1: below the rows), as handleEvent does it.
   void click(int index, bool add);

   // The line at an own point (y up); -1 below the rows or on the scroll bar.
   int rowAt(int y) const;
   int rowAt(const XY<int>& point) const;

   // Scrolling: the first line shown, kept so that the view is as full as the lines allow.
   int getTopRow() const { return topRow_; }
   void setTopRow(int row);
   // Lines that fit whole in the view (at least one).
   int visibleRows() const;
   // Scrolls so that the line shows whole.
   void makeVisible(int index);
   // Whether the scroll bar shows: not all lines fit.
   bool hasScrollBar() const;
   // The line under the pointer, -1 for none.
   int getHoverRow() const { return isHovered() ? hoverRow_ : -1; }

   int handleEvent(Event& event) override;
   void draw() override;

protected:
   // Keeps the view as full as the lines allow.
   void resized() override;

private:
   void setHoverRow(int row);

   std::vector<LightweightString<wchar_t>> items_;
   std::vector<bool> selected_;
   UIString hint_;
   int rowHeight_ = 20;
   int topRow_ = 0;
   int hoverRow_ = -1;
   bool multi_ = false;
   GlobHandle<> target_;
};
