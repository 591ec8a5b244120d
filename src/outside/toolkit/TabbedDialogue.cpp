#include "outside/toolkit/TabbedDialogue.h"

Tab::Tab(const UIString& label, const GlobCreationInfo& info) : Glob(info), label_(label)
{
}

Tab::~Tab() = default;

int Tab::handleEvent(Event& event)
{
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1;
   if (mouse_down_event(event)) {
      pressed_ = true;
      return 1;
   }
   if (mouse_up_event(event)) {
      const XY<int>& p = event.mouse_.local;
      const bool inside = p.x >= 0 && p.x < width() && p.y >= 0 && p.y < height();
      if (pressed_ && inside) {
         if (auto* dialogue = dynamic_cast<TabbedDialogue*>(parent()))
            dialogue->selectPage(label_.getString(), true, true);
      }
      pressed_ = false;
      return 1;
   }
   return 0;
}

TabbedDialogue::TabbedDialogue(const GlobCreationInfo& info) : Glob(info)
{
}

TabbedDialogue::~TabbedDialogue() = default;

Tab* TabbedDialogue::addPage(const LightweightString<wchar_t>& name)
{
   GlobCreationInfo info(kTabWidth, kTabHeight);
   info.parent = this;
   auto* tab = new Tab(UIString(name), info);
   tab->setPos(int(pages_.size()) * kTabWidth, height() - kTabHeight);
   pages_.push_back(name);
   if (current_ < 0)
      current_ = 0;
   return tab;
}

std::vector<LightweightString<wchar_t>> TabbedDialogue::getPageNames() const
{
   return pages_;
}

LightweightString<wchar_t> TabbedDialogue::getCurrentTabName() const
{
   return current_ >= 0 ? pages_[size_t(current_)] : LightweightString<wchar_t>();
}

bool TabbedDialogue::selectPage(const LightweightString<wchar_t>& name, bool redrawNow, bool notify)
{
   for (size_t i = 0; i < pages_.size(); ++i) {
      if (pages_[i] == name) {
         if (int(i) != current_) {
            current_ = int(i);
            if (notify)
               ++selections_;
         }
         if (redrawNow)
            redraw();
         return true;
      }
   }
   return false;
}
