#include "outside/toolkit/StandardPanel.h"

#include "outside/toolkit/GlobMessages.h"
#include "outside/utility/Journal.h"

#include <algorithm>

StandardPanel::StandardPanel(const InitArgs& args) : Glob(args), title_(args.title)
{
}

StandardPanel::~StandardPanel() = default;

int StandardPanel::handleEvent(Event& event)
{
   if (forwardMessages_ && event.type_ == eMessageEvent && event.message_ != "poot")
      return sendMessageWithData(parent(), event.sender_, event.message_, event.data_);
   return Glob::handleEvent(event);
}

Zb::Rectangle<int> StandardPanel::getUserArea() const
{
   const int s = std::max(0, border_.size_);
   const int top = s + std::max(0, border_.top_);
   const int x1 = std::max(s, width() - s);
   const int y1 = std::max(s, height() - top);
   return Zb::Rectangle<int>(s, s, x1, y1);
}

void StandardPanel::registerUIThemeParams()
{
   Journal::record("StandardPanel::registerUIThemeParams");
}
