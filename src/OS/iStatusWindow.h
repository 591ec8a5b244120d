#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/XY.h"
#include "OS/iObject.h"

// A small plain window showing a block of text lines (a debug and status console). The text
// belongs to a contents object supplied from outside; the window shows its lines and repaints
// those that changed. Main thread only.
class iStatusWindow : public iObject
{
public:
   // Told when the user closes the window; stored by the window, never called by it.
   class iEventHandler : public iObject
   {
   public:
      ~iEventHandler() override = default;
      virtual void onClose() const = 0;
   };

   // The lines shown. Implemented outside the OS layer; its owner tells the registered
   // listeners (on the main thread) when lines change.
   class iContents : public iObject
   {
   public:
      class iListener : public iObject
      {
      public:
         ~iListener() override = default;
         virtual void handleModifications() = 0;
      };

      ~iContents() override = default;

      // x the number of columns, y the number of rows.
      virtual XY<int> getDimensions() const = 0;
      virtual LightweightString<wchar_t> getLineText(int i) const = 0;
      // Row i changed since it was last drawn.
      virtual bool isLineModified(int i) const = 0;
      // Row i is now drawn.
      virtual void clearLineModified(int i) = 0;
   };

   ~iStatusWindow() override = default;

   virtual void setEventHandler(Zb::Ptr<iEventHandler> handler) = 0;
   // Shows (making a window when there is none) or closes the window.
   virtual void setVisible(bool visible) = 0;
   virtual bool isVisible() const = 0;
   // Nothing in this system asks it; always false.
   virtual bool isDocked() const = 0;
   // Repaints the band from the first to the last modified row.
   virtual void update() = 0;
   // Repaints everything.
   virtual void handleModifications() = 0;
};
