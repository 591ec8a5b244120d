/*
 * Gives automation clients a widget's texts, place, state and neighbours, and lets them move the
 * keyboard focus to it. The constructor copies the texts once, while bounds and state are read
 * again on request and kept, so the last values still answer once the widget has gone. Neighbours,
 * parent and children come through the factory, which turns widgets into elements. These queries
 * run in runOnUIThread; the focus change is queued as a command holding a handle.
 */
#include "uif/shell/automation/WidgetElement.h"

#include "outside/utility/StringConversion.h"
#include "uif/shell/automation/WidgetElementFactory.h"

void GlobWrapper::SetFocusCommand::execute()
{
   if (Glob* glob = glob_.get())
      glob->claimKbdFocus();
}

GlobWrapper::GlobWrapper(Glob* glob)
{
   widget_.set(glob);
   if (!glob)
      return;
   name_ = fromUTF8(glob->idstring());
   id_ = glob->idStamp().asString();
   // Set before the fallback below, so a widget with no idstring keeps an empty description even
   // when its name is taken from the hint.
   description_ = name_;
   // The hint is asked for at the widget's centre: (100, 20) for one of 200 by 40.
   hint_ = glob->contextString(glob->width() / 2, glob->height() / 2, nullptr);
   if (name_.empty())
      name_ = getHint();
}

Zb::Ptr<iUIAutomation::iWidget> GlobWrapper::getNext() const
{
   Zb::Ptr<iWidget> next;
   runOnUIThread([&] {
      WidgetWrapperFactory* factory = WidgetWrapperFactory::instance();
      // A remembered neighbour that has gone is not touched: the canvas walk answers.
      next = next_.valid() ? factory->makeWrapper(next_.get()) : factory->getNext(widget_);
   });
   return next;
}

Zb::Ptr<iUIAutomation::iWidget> GlobWrapper::getPrev() const
{
   Zb::Ptr<iWidget> prev;
   runOnUIThread([&] {
      WidgetWrapperFactory* factory = WidgetWrapperFactory::instance();
      prev = prev_.valid() ? factory->makeWrapper(prev_.get()) : factory->getPrev(widget_);
   });
   return prev;
}

Zb::Ptr<iUIAutomation::iWidget> GlobWrapper::getParent() const
{
   Zb::Ptr<iWidget> parent;
   runOnUIThread([&] { parent = WidgetWrapperFactory::instance()->getParent(widget_); });
   return parent;
}

Zb::Rectangle<int> GlobWrapper::getBounds() const
{
   Zb::Rectangle<int> bounds;
   runOnUIThread([&] {
      if (const Glob* glob = widget_.get()) {
         // The top edge is getY() plus the height, since y grows upwards before the conversion and
         // downwards after it: a widget at y 20 with height 30 converts its corner from y 50, then
         // adds 30 to reach the bottom.
         const XY<int> topLeft = glib_rootXYToScreenXY(XY<int>(glob->getX(), glob->getY() + glob->height()));
         lastBounds_ = Zb::Rectangle<int>(topLeft.x, topLeft.y, topLeft.x + glob->width(), topLeft.y + glob->height());
      }
      bounds = lastBounds_;
   });
   return bounds;
}

unsigned int GlobWrapper::getState() const
{
   unsigned int state = 0;
   runOnUIThread([&] {
      if (const Glob* glob = widget_.get())
         state_ = widgetState(glob);
      state = state_;
   });
   return state;
}

std::vector<Zb::Ptr<iUIAutomation::iWidget>> GlobWrapper::getChildren() const
{
   std::vector<Zb::Ptr<iWidget>> children;
   runOnUIThread([&] { children = WidgetWrapperFactory::instance()->getChildren(widget_); });
   return children;
}

void GlobWrapper::setFocus()
{
   // The command checks its handle when it runs: the widget may go before that.
   if (isUIThread() && !widget_.valid())
      return;
   executeInMainThread(Zb::Ptr<iExecutableAction>(new SetFocusCommand(widget_)));
}

void GlobWrapper::setNext(Glob* glob)
{
   next_.set(glob);
}

void GlobWrapper::setPrev(Glob* glob)
{
   prev_.set(glob);
}

unsigned int GlobWrapper::widgetState(const Glob* glob)
{
   unsigned int state = 0;
   if (!glob->isActive())
      state |= iUIAutomation::eInactive;
   // A widget without area counts as invisible even if shown; with width 0 on a pickable, attached
   // canvas it reports both eInvisible and ePickable.
   if (!glob->isVisible() || glob->width() == 0 || glob->height() == 0)
      state |= iUIAutomation::eInvisible;
   if (isPickableWidget(glob))
      state |= iUIAutomation::ePickable;
   return state;
}

bool GlobWrapper::isPickableWidget(const Glob* glob)
{
   const Canvas* canvas = glob->canvas();
   return canvas && canvas->isPickable() && canvas->state() != 0;
}
