#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

#include "outside/utility/Journal.h"

Button::Button(const GlobCreationInfo& info) : Glob(info)
{
}

Button::Button(const UIString& label, const GlobCreationInfo& info) : Glob(info), label_(label)
{
}

Button::~Button() = default;

int Button::handleEvent(Event& event)
{
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1; // an inactive button swallows clicks
   if (mouse_down_event(event)) {
      pressed_ = true;
      return 1;
   }
   if (mouse_up_event(event)) {
      const bool inside = event.mouse_.local.x >= 0 && event.mouse_.local.x < width() && event.mouse_.local.y >= 0 &&
                          event.mouse_.local.y < height();
      const bool activated = pressed_ && inside;
      pressed_ = false;
      if (activated)
         activate();
      return 1;
   }
   return 0;
}

void Button::activate()
{
   if (!isActive())
      return;
   ++activations_;
   // The callback may delete the button (a dialog closing itself): nothing of it is read after.
   const WidgetCallback callback = callback_;
   const LightweightString<char> message = message_;
   Glob* const target = target_;
   const IdStamp targetStamp = targetStamp_;
   callback.execute();
   if (!message.empty() && is_good_glob_ptr(target) && target->idStamp() == targetStamp)
      sendMsg(target, nullptr, message);
}

void Button::requestCallback(const LightweightString<char>& message, Glob* target)
{
   message_ = message;
   target_ = target;
   targetStamp_ = target ? target->idStamp() : IdStamp();
}

void Button::registerUIThemeParams()
{
   Journal::record("Button::registerUIThemeParams");
}

PushButton::~PushButton() = default;

int PushButton::calcHeight()
{
   return UifStd::getRowHeight();
}

void PushButton::registerUIThemeParams()
{
   Journal::record("PushButton::registerUIThemeParams");
}

SettingsButton::~SettingsButton() = default;

void SettingsButton::registerUIThemeParams()
{
   Journal::record("SettingsButton::registerUIThemeParams");
}

ColumnButton::~ColumnButton() = default;
