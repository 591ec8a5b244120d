#pragma once

#include "OS/Mac/OpenGLFontBase.h"

// The OpenGL font handed out for GPU surfaces and used by the full-screen video window: a
// text-layout font of the same name, size and style does the typesetting.
class GPUFont : public OpenGLFontBase
{
public:
   // The last value is passed on to the text-layout font, which does not use it.
   GPUFont(const LightweightString<wchar_t>& name, unsigned size, unsigned style, unsigned extra);
   ~GPUFont() override = default;

   // A (width + 2) × (height + 2) host image of the measured text, white glyphs on opaque
   // black (a coverage mask); underline and selection decorations of the key are drawn too.
   Zb::Ptr<iHostImage> renderHostText(const TextDescription& key) const override;
};
