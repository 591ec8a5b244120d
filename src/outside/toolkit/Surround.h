#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// The decoration drawn around a widget (its WidgetSurround): a widget of its own behind it.
class TOOLKIT_API Surround : public Glob
{
public:
   Surround(const WidgetSurround& surround, const GlobCreationInfo& info);
   ~Surround() override;

   const WidgetSurround& getSurround() const { return surround_; }
   // A frame `size` pixels wide, inset as the surround says, in the border colour scaled
   // by its shade.
   void draw() override;

private:
   WidgetSurround surround_;
};
