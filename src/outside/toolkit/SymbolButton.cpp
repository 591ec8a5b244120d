/*
 * Keeps the glyph number and the one-character label in step: both are set in the constructor and
 * again in setGlyph.
 */
#include "outside/toolkit/SymbolButton.h"

#include "outside/toolkit/UifStd.h"

SymbolButton::SymbolButton(unsigned glyph, const GlobCreationInfo& info)
   : Button(UIString(LightweightString<wchar_t>(1, wchar_t(glyph))), info), glyph_(glyph)
{
   // setGlyph leaves this font as it is.
   setFontDescription(FontDescription(getZbUtilityFontName(), UifStd::getRowHeight()));
}

SymbolButton::~SymbolButton() = default;

void SymbolButton::setGlyph(unsigned glyph)
{
   glyph_ = glyph;
   setLabel(UIString(LightweightString<wchar_t>(1, wchar_t(glyph))));
   redraw();
}
