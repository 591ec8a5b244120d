#include "uif/shell/automation/UIAutomation.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "uif/shell/automation/RootWidgetElement.h"
#include "uif/shell/automation/WidgetElement.h"
#include "uif/shell/automation/WidgetElementFactory.h"

namespace {

// The shut-down callback; it may outlive the object it stops, so it asks first.
class ShutdownCallback : public Shutdown::MethodCallback<UIAutomation>
{
public:
   ShutdownCallback(UIAutomation* automation, const IdStamp& stamp)
      : Shutdown::MethodCallback<UIAutomation>(automation, &UIAutomation::shutdown), check_(stamp)
   {
   }

   void execute(const Shutdown::eExitType& type) override
   {
      if (check_.exists())
         Shutdown::MethodCallback<UIAutomation>::execute(type);
   }

private:
   EventHandlerExistenceCheck check_;
};

// Announces a created widget at the next turn of the user-interface thread: the toolkit
// tells of a widget from its base constructor, before the widget is whole, and only the whole
// widget has its own kind of element.
class CreationAnnouncement : public iExecutableAction
{
public:
   CreationAnnouncement(UIAutomation* automation, const IdStamp& automationStamp, Glob* glob, const IdStamp& stamp)
      : automation_(automation), automationStamp_(automationStamp), glob_(glob), stamp_(stamp)
   {
   }

   void execute() override
   {
      if (!EventHandlerExistenceCheck(automationStamp_).exists())
         return;
      automation_->announceCreation(glob_, stamp_);
   }

private:
   UIAutomation* automation_;
   IdStamp automationStamp_;
   Glob* glob_;
   IdStamp stamp_;
};

} // namespace

UIAutomation::UIAutomation() : stamp_(IdStamp::make())
{
   EventHandlerExistenceCheck::noteAlive(stamp_);
}

UIAutomation::~UIAutomation()
{
   releaseGuards();
   EventHandlerExistenceCheck::noteGone(stamp_);
}

Zb::Ptr<iUIAutomation::iWidget> UIAutomation::getRootWidget() const
{
   {
      std::lock_guard<std::mutex> hold(guardsLock_);
      if (guards_.empty())
         startForwarding();
   }
   return WidgetWrapperFactory::instance()->getRootWidget();
}

void UIAutomation::setEventHandler(iWidgetEventHandler* handler) const
{
   eventHandler_ = handler;
}

void UIAutomation::startForwarding() const
{
   auto* self = const_cast<UIAutomation*>(this);
   // Widgets announce themselves on the user-interface thread: the event is forwarded at
   // once, while the widget is whole (a deleted widget is gone by any later turn). Events
   // from elsewhere are carried to that thread, and dropped there if this object has gone.
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> method(new MethodCallback<UIAutomation, NotifyMsg, int>(self, &UIAutomation::handleGlobEvents));
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> onUIThread(
      new UIThreadCallback<NotifyMsg>(method, true, EventHandlerExistenceCheck(stamp_)));
   guards_.push_back(GlobManager::instance()->addListener(onUIThread, NotifyMsgTypeDictionary::instance().generalType()));
   Shutdown::addCallback(Zb::Ptr<Shutdown::iCallback>(new ShutdownCallback(self, stamp_)), 0);
}

int UIAutomation::handleGlobEvents(const NotifyMsg& message)
{
   const Zb::Ptr<GlobManager::GlobEvent> event = message.getData<GlobManager::GlobEvent>();
   iWidgetEventHandler* handler = eventHandler_.load();
   if (!handler || !event)
      return 0;
   Glob* glob = event->glob_;
   // A widget that went before a carried event arrived cannot be read: drop the event.
   if (!is_good_glob_ptr(glob) || glob->idStamp() != event->stamp_)
      return 0;
   if (!GlobWrapper::isPickableWidget(glob))
      return 0;
   switch (event->type_) {
   case GlobManager::eGlobCreated:
      executeInMainThread(
         Zb::Ptr<iExecutableAction>(new CreationAnnouncement(this, stamp_, glob, event->stamp_)));
      break;
   case GlobManager::eGlobMoved:
      handler->widgetMoved(glob->idStamp().asString());
      break;
   case GlobManager::eGlobDeleted:
   case GlobManager::eGlobChanged: {
      const Glob* parent = glob->parent();
      handler->widgetRemoved(glob->idStamp().asString(), parent ? parent->idStamp().asString()
                                                                      : LightweightString<char>(RootCanvasWrapper::kID));
      break;
   }
   default:
      break;
   }
   return 0;
}

void UIAutomation::announceCreation(Glob* glob, const IdStamp& stamp)
{
   iWidgetEventHandler* handler = eventHandler_.load();
   // A widget that went before its announcement is not announced.
   if (!handler || !is_good_glob_ptr(glob) || glob->idStamp() != stamp || !GlobWrapper::isPickableWidget(glob))
      return;
   handler->widgetCreated(WidgetWrapperFactory::instance()->makeWrapper(glob));
}

void UIAutomation::shutdown(Shutdown::eExitType)
{
   releaseGuards();
   eventHandler_ = nullptr;
}

void UIAutomation::releaseGuards()
{
   std::vector<Zb::Ptr<Zb::Guard>> guards;
   {
      std::lock_guard<std::mutex> hold(guardsLock_);
      guards.swap(guards_);
   }
}
