#pragma once

#include "OS/LightweightString.h"
#include "OS/NormalisedRGB.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// A progress bar: a measure from 0 to 1 drawn as a fill in the first colour over the second,
// with a line of text on top.
class TOOLKIT_API Gauge : public Glob
{
public:
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs() = default;
      InitArgs(int w, int h) : GlobCreationInfo(w, h) {}
      InitArgs(const GlobCreationInfo& info) : GlobCreationInfo(info) {}
   };

   explicit Gauge(const InitArgs& args);
   ~Gauge() override;

   // Clamped to [0, 1].
   void setMeasure(double measure);
   double getMeasure() const { return measure_; }
   // The fill colour and the background colour.
   void setCols(const NormalisedRGB& fill, const NormalisedRGB& background);
   const NormalisedRGB& getCol1() const { return col1_; }
   const NormalisedRGB& getCol2() const { return col2_; }
   void setTextColour(const NormalisedRGB& colour);
   const NormalisedRGB& getTextColour() const { return textColour_; }
   void setText(const LightweightString<wchar_t>& text);
   const LightweightString<wchar_t>& getText() const { return text_; }

   // drawBackground.
   void draw() override;
   // The plain gauge: the fill from 0 to width × measure, the rest in the background colour,
   // and the text centred in the default font.
   virtual void drawBackground();

private:
   double measure_ = 0;
   NormalisedRGB col1_{0.2f, 0.4f, 0.8f, 1.0f};
   NormalisedRGB col2_{0.1f, 0.1f, 0.1f, 1.0f};
   NormalisedRGB textColour_{1.0f, 1.0f, 1.0f, 1.0f};
   LightweightString<wchar_t> text_;
};
