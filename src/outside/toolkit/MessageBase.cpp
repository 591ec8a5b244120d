#include "outside/toolkit/MessageBase.h"

#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <string>

MessageBase::MessageBase(const UIString& title, const UIString& text, const GlobCreationInfo& info)
   : Glob(info), title_(title), text_(text)
{
}

MessageBase::~MessageBase() = default;

void MessageBase::registerUIThemeParams()
{
   Journal::record("MessageBase::registerUIThemeParams");
}

StatusMessage::~StatusMessage() = default;

StatusMessage* StatusMessage::make(const UIString& text, double)
{
   Journal::record("StatusMessage::make", {std::string(toUTF8(text.getString()).c_str())});
   GlobCreationInfo info(400, 2 * UifStd::getRowHeight());
   info.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   auto* message = new StatusMessage(UIString(), text, info);
   message->setIdString("StatusMessage");
   return message;
}

void StatusMessage::registerUIThemeParams()
{
   Journal::record("StatusMessage::registerUIThemeParams");
}

Warn::~Warn() = default;

void Warn::registerUIThemeParams()
{
   Journal::record("Warn::registerUIThemeParams");
}

namespace {

// Runs a button's own callback, then removes the warning on a later turn (the button
// belongs to it, and is still running).
class WarnButtonCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   // The stamp is taken now: the button's own callback may delete the warning.
   WarnButtonCallback(Warn* warn, const WidgetCallback& callback) : warn_(warn), check_(warn->idStamp()), callback_(callback) {}

   int execute(const NotifyMsg&) override
   {
      callback_.execute();
      executeInMainThread(Zb::Ptr<iExecutableAction>(new Remove(warn_, check_)));
      return 0;
   }

private:
   class Remove : public iExecutableAction
   {
   public:
      Remove(Warn* warn, const EventHandlerExistenceCheck& check) : warn_(warn), check_(check) {}
      void execute() override
      {
         if (check_.exists())
            delete warn_;
      }

   private:
      Warn* warn_;
      EventHandlerExistenceCheck check_;
   };

   Warn* warn_;
   EventHandlerExistenceCheck check_;
   WidgetCallback callback_;
};

std::string utf8(const LightweightString<wchar_t>& text)
{
   return toUTF8(text).c_str();
}

} // namespace

Button* Warn::addButton(const UIString& label, const WidgetCallback& callback)
{
   GlobCreationInfo info(80, 24);
   info.parent = this;
   Button* button = new Button(label, info);
   button->setPos(int(getButtons().size() - 1) * 90 + 10, 10);
   button->setCallback(WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new WarnButtonCallback(this, callback)), {}));
   return button;
}

std::vector<Button*> Warn::getButtons() const
{
   std::vector<Button*> buttons;
   for (Glob* child : children())
      if (Button* button = dynamic_cast<Button*>(child))
         buttons.push_back(button);
   return buttons;
}

Warn* Warn::folderCreationFailure(const LightweightString<wchar_t>& folder, Glob*)
{
   Journal::record("Warn::folderCreationFailure", {utf8(folder)});
   Warn* warn = new Warn(UIString(L"Folder"), UIString(folder), GlobCreationInfo(300, 120));
   warn->addButton(UIString(10006), WidgetCallback());
   return warn;
}

Warn* make_warn(const UIString& title, const UIString& text, const std::vector<std::pair<UIString, WidgetCallback>>& buttons)
{
   Journal::record("make_warn", {utf8(title.getString()), utf8(text.getString())});
   GlobCreationInfo info(360, 140);
   info.placement = Glob::Centre(0, 0, 2);
   Warn* warn = new Warn(title, text, info);
   for (const auto& [label, callback] : buttons)
      warn->addButton(label, callback);
   return warn;
}

void Warn::fileWriteFailure(const LightweightString<wchar_t>& path, Glob*)
{
   Journal::record("Warn::fileWriteFailure", {toUTF8(path).c_str()});
   LightweightString<wchar_t> text(L"Could not write ");
   text += path.c_str();
   makeMessage(UIString(text));
}
