#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iObject.h"

#include <vector>

// What an outside automation client sees of the editor's user interface: a tree of
// elements, one per widget (and per part of a widget that is no widget of its own), reached
// from the root element. The program hands its one implementation to the widget toolkit
// in the root window's creation record.
//
// Elements are made afresh for every request: compare identities (getID), never element
// pointers. An element whose widget has gone answers empty values and changes nothing.
// Queries made on another thread than the user-interface thread are carried to that thread
// and answered there; when it does not answer in time the element answers empty values.
class iUIAutomation : public iObject
{
public:
   // Element kinds.
   enum eRole
   {
      eGeneric = 0,
      eRootWindow = 1,
      eButton = 2,
      eDropDownMenuButton = 3,
      eDropDownButton = 4,
      eImageView = 5,
      eCheckbox = 6,
      eScrollBar = 7,
      eSlider = 8,
      eText = 9,
      eEditableText = 10,
      eTable = 11,
      eColumnButton = 12,
      eTableRow = 13,
      eTabbedDialogue = 14,
      eTab = 15,
      eSplitter = 16,
      eWidgetGroup = 17,
      eTreeView = 18
   };

   // Element state bits.
   enum eState : unsigned int
   {
      eChecked = 0x01,
      eInvisible = 0x02,
      eInactive = 0x04,
      eTopLevel = 0x08,
      eInteractive = 0x10,
      eFocused = 0x20,
      ePressed = 0x40,
      ePickable = 0x80
   };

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
      // An eRole value.
      virtual int getRole() const = 0;
      // A set of eState bits.
      virtual unsigned int getState() const = 0;
      virtual std::vector<Zb::Ptr<iWidget>> getChildren() const = 0;
      // The deepest element under a screen point; null outside this element.
      virtual Zb::Ptr<iWidget> getChildAt(const XY<int>& point) const = 0;
      // Does nothing for elements that are no widget.
      virtual void setFocus() = 0;
   };

   // Behaviours an element may offer besides iWidget; the client finds them by a dynamic
   // down-cast of the element.
   class iPattern : public virtual iVirtual
   {
   public:
      ~iPattern() override = default;
   };

   class iInvoke : public iPattern
   {
   public:
      // Performs the element's action (a click).
      virtual void invoke() = 0;
   };

   class iToggle : public iPattern
   {
   public:
      // Ticks or clears.
      virtual void setEnabled(bool enabled) = 0;
      // Whether it is ticked.
      virtual bool isEnabled() const = 0;
   };

   class iValue : public iPattern
   {
   public:
      virtual LightweightString<wchar_t> getValue() const = 0;
      // False when the value was refused or cannot be applied.
      virtual bool setValue(const LightweightString<wchar_t>& value) = 0;
   };

   class iRangeValue : public iPattern
   {
   public:
      virtual void setValue(double value) = 0;
      virtual double getValue() const = 0;
      virtual double getMinValue() const = 0;
      virtual double getMaxValue() const = 0;
   };

   class iScroll : public iPattern
   {
   public:
      enum ePosChange
      {
         ePageBack = 2,   // one view back
         ePageForward = 3 // one view forward
      };

      virtual int getOrientation() const = 0;
      // 0 to 1.
      virtual double getViewPosition() const = 0;
      // The visible fraction.
      virtual double getViewSize() const = 0;
      virtual void setViewPosition(double position) = 0;
      virtual void setViewPosition(ePosChange change) = 0;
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

   // The root element; the first call also starts forwarding widget events.
   virtual Zb::Ptr<iWidget> getRootWidget() const = 0;
   // Not owned; null stops the forwarding of widget events.
   virtual void setEventHandler(iWidgetEventHandler* handler) const = 0;
};
