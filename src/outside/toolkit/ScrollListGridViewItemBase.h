#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Checkbox.h"

// An item of a scrolling grid (a tile with a label): a click ticks or clears it like a
// check box, a double click opens it. Drawn as a tile with its label along the bottom,
// lighter under the pointer, framed in the selection colour while ticked (selected).
class TOOLKIT_API ScrollListGridViewItemBase : public Checkbox
{
public:
   using Checkbox::Checkbox;
   ~ScrollListGridViewItemBase() override;

   unsigned openCount() const { return opens_; }
   // Changes the state as a click does: in a grid, this item selected alone (the grid's
   // radio set, which tells the grid's parent); elsewhere the state toggled.
   void requestToggleState();

   int handleEvent(Event& event) override;
   void draw() override;

protected:
   // A double click on an active item; counts it here.
   virtual void open();

private:
   unsigned opens_ = 0;
};
