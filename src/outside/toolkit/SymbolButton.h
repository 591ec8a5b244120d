#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"

// A button that shows one glyph of the utility font (ZbTTF::eGlyph) at the row height. Its
// label is the glyph's character, so a person's description of it is
// ZbTTF::getDescription(label's first character).
class TOOLKIT_API SymbolButton : public Button
{
public:
   SymbolButton(unsigned glyph, const GlobCreationInfo& info);
   ~SymbolButton() override;

   unsigned getGlyph() const { return glyph_; }
   // Shows another glyph; drawn again.
   void setGlyph(unsigned glyph);

private:
   unsigned glyph_ = 0;
};
