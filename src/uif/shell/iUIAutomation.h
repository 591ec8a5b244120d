#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iObject.h"

#include <vector>

// What an outside automation client sees of the editor's user interface: a tree of
// elements, one per widget (and per part of a widget that is no widget of its own), reached
// from the root element. The program hands its one implementation to the widget toolkit
// in the root window's creation record.
class iUIAutomation : public iObject
{
public:
   class iWidget : public iObject
   {
   public:
      ~iWidget() override = default;

      // The same text for the same widget on every request; clients compare these.
      virtual LightweightString<char> getID() const = 0;
      virtual LightweightString<wchar_t> getName() const = 0;
      virtual LightweightString<wchar_t> getDescription() const = 0;
      virtual LightweightString<wchar_t> getHint() const = 0;
      virtual Zb::Ptr<iWidget> getNext() const = 0;
      virtual Zb::Ptr<iWidget> getPrev() const = 0;
      virtual Zb::Ptr<iWidget> getParent() const = 0;
      // Screen pixels, top-down; right and bottom one past the last pixel.
      virtual Zb::Rectangle<int> getBounds() const = 0;
      virtual int getRole() const = 0;
      virtual unsigned int getState() const = 0;
      virtual std::vector<Zb::Ptr<iWidget>> getChildren() const = 0;
      // The deepest element under a screen point; null outside this element.
      virtual Zb::Ptr<iWidget> getChildAt(const XY<int>& point) const = 0;
      virtual void setFocus() = 0;
   };

   // Implemented by the client; called on the user-interface thread only.
   class iWidgetEventHandler
   {
   public:
      virtual void widgetCreated(Zb::Ptr<iWidget> widget) = 0;
      virtual void widgetRemoved(LightweightString<char> id, LightweightString<char> parentId) = 0;
      virtual void widgetMoved(LightweightString<char> id) = 0;
   };

   ~iUIAutomation() override = default;

   virtual Zb::Ptr<iWidget> getRootWidget() const = 0;
   // Not owned; null stops the forwarding of widget events.
   virtual void setEventHandler(iWidgetEventHandler* handler) const = 0;
};
