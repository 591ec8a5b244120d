#include "outside/toolkit/ScrollList.h"

#include "OS/iEventHandler.h"
#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"

ScrollList::ScrollList(const GlobCreationInfo& info) : Glob(info)
{
}

ScrollList::~ScrollList() = default;

const char* ScrollList::clickMsg()
{
   return "ScrollList::click";
}

void ScrollList::multiSelect(bool on, bool, bool)
{
   multi_ = on;
}

void ScrollList::setMessageTarget(Glob* target)
{
   target_ = target;
   targetStamp_ = target ? target->idStamp() : IdStamp();
}

void ScrollList::clear()
{
   items_.clear();
   selected_.clear();
}

void ScrollList::addItem(const LightweightString<wchar_t>& text)
{
   items_.push_back(text);
   selected_.push_back(false);
}

void ScrollList::setItems(const std::vector<LightweightString<wchar_t>>& items)
{
   items_ = items;
   selected_.assign(items_.size(), false);
}

int ScrollList::findItem(const LightweightString<wchar_t>& text, bool ignoreCase) const
{
   for (size_t i = 0; i < items_.size(); ++i)
      if (ignoreCase ? wstrxcmp(items_[i].c_str(), text.c_str()) == 0 : items_[i] == text)
         return int(i);
   return -1;
}

int ScrollList::getSelectedItem() const
{
   for (size_t i = 0; i < selected_.size(); ++i)
      if (selected_[i])
         return int(i);
   return -1;
}

LightweightString<wchar_t> ScrollList::getSelectedText() const
{
   const int index = getSelectedItem();
   return index >= 0 ? items_[size_t(index)] : LightweightString<wchar_t>();
}

std::vector<unsigned> ScrollList::getSelectedItems() const
{
   std::vector<unsigned> out;
   for (size_t i = 0; i < selected_.size(); ++i)
      if (selected_[i])
         out.push_back(unsigned(i));
   return out;
}

bool ScrollList::isSelected(unsigned index) const
{
   return index < selected_.size() && selected_[index];
}

void ScrollList::select(int index, bool add)
{
   if (index < 0 || size_t(index) >= items_.size()) {
      clearSelection();
      return;
   }
   if (add && multi_) {
      selected_[size_t(index)] = !selected_[size_t(index)];
      return;
   }
   clearSelection();
   selected_[size_t(index)] = true;
}

void ScrollList::clearSelection()
{
   selected_.assign(items_.size(), false);
}

void ScrollList::click(int index, bool add)
{
   select(index, add);
   redraw();
   // The target may delete this list: nothing of it is read after the message.
   Glob* target = target_ ? target_ : parent();
   if (target_ && !(is_good_glob_ptr(target_) && target_->idStamp() == targetStamp_))
      target = nullptr;
   if (target)
      sendMsg(target, this, clickMsg());
}

int ScrollList::rowAt(int y) const
{
   const int fromTop = height() - 1 - y;
   if (y < 0 || fromTop < 0)
      return -1;
   const int row = fromTop / rowHeight_;
   return size_t(row) < items_.size() ? row : -1;
}

int ScrollList::handleEvent(Event& event)
{
   if (!mouse_down_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1;
   const bool add = (event.keyboard_.modifiers & (KeyEvent::eControl | KeyEvent::eShift | KeyEvent::eCommand)) != 0;
   click(rowAt(event.mouse_.local.y), add);
   return 1;
}

void ScrollList::draw()
{
   const Palette palette = UifStd::getColourScheme();
   fillRect(0, 0, width(), height(), palette.childWindow(1));
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   if (items_.empty()) {
      drawText(hint_.getString(), width() / 2, height() / 2, font, palette.text(1), 2, 0, 0);
      return;
   }
   for (size_t i = 0; i < items_.size(); ++i) {
      const int top = height() - int(i) * rowHeight_;
      if (top <= 0)
         break;
      if (selected_[i])
         fillRect(0, top - rowHeight_, width(), top, palette.selectionColour(0));
      drawText(items_[i], UifStd::getWidgetGap(), top - rowHeight_ + getFontYOffset(rowHeight_, font), font, palette.text(0), 0,
               1, 0);
   }
}
