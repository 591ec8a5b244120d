#pragma once

#include "OS/NormalisedRGB.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"

// A marked rectangle over other widgets: an outline in its colour over a face tinted with
// `fill` of that colour (0: the face is left clear). Pickable unless its record says not,
// so that a click on it reaches it rather than what lies under it.
class TOOLKIT_API SelectionRectangle : public Glob
{
public:
   class TOOLKIT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(int w, int h) : StandardPanel::InitArgs(w, h) {}
      // The share of the colour over the face, 0 to 1.
      float fill = 0.25f;
      // Creation flags: kClickThrough lets clicks pass to what lies under it.
      static constexpr unsigned kClickThrough = 1;
      unsigned flags = kClickThrough;
   };

   explicit SelectionRectangle(const InitArgs& args);
   ~SelectionRectangle() override;

   const NormalisedRGB& getColour() const { return colour_; }
   void setColour(const NormalisedRGB& colour) { colour_ = colour; }
   float getFill() const { return fill_; }

   void draw() override;
   // The face: the tint of `fill`; called by draw before the outline.
   virtual void drawBackground();

private:
   NormalisedRGB colour_;
   float fill_;
};
