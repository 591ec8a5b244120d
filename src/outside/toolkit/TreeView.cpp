/*
 * Keeps a tree as a flat list in display order, where depth alone puts an item under the nearest
 * shallower one before it. Two numberings run through the code: positions index items_, while rows
 * index the list that rows() works out anew on each call, leaving out what lies under closed
 * items. Painting, hit testing and scrolling start from that list. A click goes through itemAt to
 * a position, changes the selection or the opening, and then runs the owner's callback. With an
 * adaptor, refresh fills items_, and opening or closing an openable row rebuilds it.
 */
#include "outside/toolkit/TreeView.h"

#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/HTMLRenderer.h"
#include "outside/toolkit/ListPainting.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

TreeView::TreeView(const GlobCreationInfo& info) : Glob(info)
{
}

TreeView::~TreeView() = default;

void TreeView::addItem(const LightweightString<wchar_t>& key, const UIString& text, unsigned flags, int depth)
{
   items_.push_back(Item{key, text, flags, std::max(0, depth), true, UifStd::getColourScheme().text(0)});
   redraw();
}

void TreeView::removeItem(const LightweightString<wchar_t>& key)
{
   const int at = findItem(key);
   if (at < 0)
      return;
   // Only this item goes. Deeper items after it stay and fall under the nearest shallower item
   // before them.
   items_.erase(items_.begin() + at);
   redraw();
}

TreeView::Item TreeView::getItem(unsigned position) const
{
   return position < items_.size() ? items_[position] : Item();
}

int TreeView::findItem(const LightweightString<wchar_t>& key) const
{
   for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].key == key)
         return static_cast<int>(i);
   return -1;
}

LightweightString<wchar_t> TreeView::findItemByName(const LightweightString<wchar_t>& name) const
{
   for (const Item& item : items_)
      if (item.text.getString() == name)
         return item.text.getString();
   return LightweightString<wchar_t>();
}

// Does not run the callback: a selection made by code is not reported, only one made by a click.
bool TreeView::changeSelectedItem(const LightweightString<wchar_t>& text)
{
   for (const Item& item : items_) {
      if ((item.flags & kItemUnselectable) == 0 && item.text.getString() == text) {
         selected_ = item.text.getString();
         selectedKey_ = item.key;
         redraw();
         return true;
      }
   }
   return false;
}

bool TreeView::hasChildren(unsigned position) const
{
   // An openable row counts before its children are in items_, so that its mark shows and it can
   // be opened at all.
   if (position < items_.size() && adaptor_ && (items_[position].flags & iTreeViewAdaptor::kOpenable))
      return true;
   // Descendants follow their item directly, so looking at the next item is enough.
   return position + 1 < items_.size() && items_[position + 1].depth > items_[position].depth;
}

void TreeView::addAdaptorItems(const LightweightString<wchar_t>& id, int depth)
{
   for (const iTreeViewAdaptor::Item& row : adaptor_->getChildItems(id)) {
      // opened_ holds keys apart from items_, so the opened state outlives the rebuild. Recursing
      // right after the row is added puts its children directly behind it, as the depth rule
      // needs.
      const bool open = (row.flags & iTreeViewAdaptor::kOpenable) && opened_.count(row.id) > 0;
      items_.push_back(Item{row.id, row.text, row.flags, depth, open, row.colour});
      if (open)
         addAdaptorItems(row.id, depth + 1);
   }
}

void TreeView::refresh()
{
   if (!adaptor_)
      return;
   items_.clear();
   addAdaptorItems(LightweightString<wchar_t>(), 0);
   top_ = unsigned(std::clamp(int(top_), 0, maxTop()));
   redraw();
}

void TreeView::revealLastItem()
{
   setTopItem(unsigned(maxTop()));
}

void TreeView::tellOwner() const
{
   if (!callback_.empty())
      callback_.run();
}

bool TreeView::setExpanded(const LightweightString<wchar_t>& key, bool expanded)
{
   const int at = findItem(key);
   if (at < 0 || !hasChildren(unsigned(at)))
      return false;
   // Closing drops the child rows from items_ at the rebuild, but the keys of opened rows further
   // down stay in opened_, so they come back open when this one is opened again.
   if (adaptor_ && (items_[size_t(at)].flags & iTreeViewAdaptor::kOpenable)) {
      if (expanded)
         opened_.insert(key);
      else
         opened_.erase(key);
      refresh();
      return true;
   }
   if (items_[size_t(at)].expanded != expanded) {
      items_[size_t(at)].expanded = expanded;
      // Fewer rows may leave the view part empty.
      top_ = unsigned(std::clamp(int(top_), 0, maxTop()));
      redraw();
   }
   return true;
}

std::vector<int> TreeView::rows() const
{
   std::vector<int> out;
   out.reserve(items_.size());
   // Items deeper than a closed item are skipped until one at its depth or above.
   int closedDepth = -1;
   // With depths 0, 1, 2, 1, 0 and position 1 closed, closedDepth becomes 1, position 2 is
   // skipped, position 3 ends the skipping, and the result is 0, 1, 3, 4.
   for (size_t i = 0; i < items_.size(); ++i) {
      const Item& item = items_[i];
      if (closedDepth >= 0 && item.depth > closedDepth)
         continue;
      closedDepth = -1;
      out.push_back(int(i));
      if (!item.expanded && hasChildren(unsigned(i)))
         closedDepth = item.depth;
   }
   return out;
}

bool TreeView::isShown(unsigned position) const
{
   return rowOf(int(position)) >= 0;
}

int TreeView::rowOf(int position) const
{
   const std::vector<int> shown = rows();
   const auto found = std::find(shown.begin(), shown.end(), position);
   return found == shown.end() ? -1 : int(found - shown.begin());
}

Zb::Rectangle<int> TreeView::getItemBounds(int position, int count) const
{
   // A hidden item sits where its shown ancestor is.
   int row = rowOf(position);
   if (row < 0) {
      const std::vector<int> shown = rows();
      // The last shown position before a hidden one is its closed ancestor. With 0, 1, 3, 4 shown,
      // position 2 finds the entry 3 at index 2, and one less gives row 1.
      row = int(std::upper_bound(shown.begin(), shown.end(), position) - shown.begin()) - 1;
   }
   // y runs upwards, so rows are measured down from height(). At height 90 with top_ 2, row 3 has
   // its top at 72 and one row reaches down to 54.
   const int top = height() - (row - static_cast<int>(top_)) * kItemHeight;
   return Zb::Rectangle<int>(0, top - std::max(count, 0) * kItemHeight, width(), top);
}

std::pair<int, int> TreeView::getVisibleItems() const
{
   const std::vector<int> shown = rows();
   const int count = int(shown.size());
   // top_ can lie past the last row, since setTopItem takes any row and removeItem leaves top_
   // alone.
   const int first = std::min(static_cast<int>(top_), count);
   // A partly shown item counts as visible.
   const int room = (std::max(height(), 0) + kItemHeight - 1) / kItemHeight;
   const int end = std::min(count, first + room);
   const int size = int(items_.size());
   if (first >= end)
      return {first < count ? shown[size_t(first)] : size, first < count ? shown[size_t(first)] : size};
   // Up to the item of the first row below the view: the last row's closed descendants count.
   return {shown[size_t(first)], end < count ? shown[size_t(end)] : size};
}

void TreeView::setTopItem(unsigned row)
{
   if (row == top_)
      return;
   top_ = row;
   redraw();
}

int TreeView::maxTop() const
{
   // Counts whole rows only, so the last one is not cut off: 10 rows at height 100 give 10 - 5 =
   // 5. A view lower than one row counts as one.
   return std::max(0, int(rows().size()) - std::max(1, height() / kItemHeight));
}

int TreeView::itemAt(const XY<int>& local) const
{
   if (local.x < 0 || local.x >= width() || local.y < 0 || local.y >= height())
      return -1;
   // The inverse of getItemBounds: at height 90, y 89 to 72 give the top row and y 71 the next
   // one.
   const int row = static_cast<int>(top_) + (height() - 1 - local.y) / kItemHeight;
   const std::vector<int> shown = rows();
   return row < static_cast<int>(shown.size()) ? shown[size_t(row)] : -1;
}

int TreeView::markX(const Item& item)
{
   // At depth 2 the mark begins at 2 + 28 = 30 and the text at 44.
   return 2 + item.depth * kIndent;
}

int TreeView::textX(const Item& item)
{
   return markX(item) + kIndent;
}

void TreeView::setHoverRow(int row)
{
   // Takes an item position, as itemAt returns it, and not a row. Moves within one item cause no
   // redraw.
   if (row == hoverRow_)
      return;
   hoverRow_ = row;
   redraw();
}

int TreeView::handleEvent(Event& event)
{
   // The upper limit is never below the current top, so a top row set beyond maxTop() does not
   // jump back on a turn of the wheel. Scrolling also works while the tree is inactive.
   if (event.type_ == eMouseWheel) {
      // A notch towards the user (-1) shows what lies lower.
      setTopItem(unsigned(std::clamp(int(top_) - event.mouse_.wheel, 0, std::max(maxTop(), int(top_)))));
      // The rows moved under a resting pointer, so another item may be hovered now.
      setHoverRow(itemAt(event.mouse_.local));
      tellOwner();
      return 1;
   }
   if (event.type_ == eMouseMove) {
      setHoverRow(itemAt(event.mouse_.local));
      return 0;
   }
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   // An inactive tree takes the click without acting on it.
   if (!isActive())
      return 1;
   const int at = itemAt(event.mouse_.local);
   if (mouse_down_event(event)) {
      // Selection waits for the release, which must fall on this same position.
      pressed_ = at;
      if (at >= 0 && hasChildren(unsigned(at))) {
         const Item& item = items_[size_t(at)];
         const bool onMark = event.mouse_.local.x >= markX(item) && event.mouse_.local.x < textX(item);
         // The second click of a double click anywhere on the item opens or closes it too.
         if (onMark || (event.type_ & eDoubleClickBit)) {
            // A copy is needed because setExpanded may rebuild items_, which would leave item and
            // its key dangling.
            const LightweightString<wchar_t> key = item.key;
            setExpanded(key, !item.expanded);
            // Keeps the release that follows from selecting, as the positions may have shifted
            // too.
            pressed_ = -1;
            tellOwner();
         }
      }
      return 1;
   }
   if (mouse_up_event(event)) {
      if (at >= 0 && at == pressed_ && (items_[size_t(at)].flags & kItemUnselectable) == 0) {
         selectedKey_ = items_[size_t(at)].key;
         // The key is stored even when the text is the same, since several items can share a text.
         // The highlight goes by text, so only a new text needs a redraw, but the owner hears each
         // completed click.
         if (selected_ != items_[size_t(at)].text.getString()) {
            selected_ = items_[size_t(at)].text.getString();
            redraw();
         }
         pressed_ = -1;
         tellOwner();
         return 1;
      }
      pressed_ = -1;
      return 1;
   }
   return 0;
}

void TreeView::draw()
{
   const Palette palette = UifStd::getColourScheme();
   fillRect(0, 0, width(), height(), palette.listBackground(false));
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const std::vector<int> shown = rows();
   // hoverRow_ may still hold the last item under the pointer after it has left, hence the
   // isHovered test.
   const int hover = isHovered() && isActive() ? hoverRow_ : -1;
   for (size_t row = top_; row < shown.size(); ++row) {
      const int top = height() - int(row - top_) * kItemHeight;
      // A row whose top is still above 0 is drawn even when its lower part is cut off.
      if (top <= 0)
         break;
      const int bottom = top - kItemHeight;
      const Item& item = items_[size_t(shown[row])];
      const bool caption = (item.flags & kItemUnselectable) != 0;
      // Compares texts and not keys, so all shown selectable items with the selected text are
      // highlighted.
      const bool selected = !caption && !selected_.empty() && item.text.getString() == selected_;
      if (selected)
         fillRect(0, bottom, width(), top, palette.selectionColour(isActive() ? 0 : 1));
      else if (shown[row] == hover && !caption)
         fillRect(0, bottom, width(), top, palette.listHover());
      const NormalisedRGB ink = palette.text(isActive() && !caption ? 0 : 1);
      if (hasChildren(unsigned(shown[row])))
         ListPainting::drawTriangle(*this, markX(item) + kIndent / 2 - 1, bottom + kItemHeight / 2, 9,
                                    item.expanded ? 1 : 0, ink);
      if ((item.flags & iTreeViewAdaptor::kMarkedUp) == 0) {
         ListPainting::drawTextIn(*this, item.text.getString(), textX(item), bottom, width(), top, font, ink, 0, 0);
         continue;
      }
      // A marked-up row: its first paragraph's runs side by side, each in its colour.
      const HTMLRenderer::Document doc = HTMLRenderer::parse(item.text.getString(), palette);
      int x = textX(item);
      for (const HTMLRenderer::Run& run : doc.empty() ? std::vector<HTMLRenderer::Run>() : doc.front().runs) {
         // Each run starts where the measured width of the one before ends; the rest would lie
         // beyond the right edge.
         if (x >= width())
            break;
         ListPainting::drawTextIn(*this, run.text, x, bottom, width(), top, font, run.colour, 0, 0);
         x += UifStd::calcTextWidth(run.text);
      }
   }
}
