#include "outside/toolkit/TextLabel.h"

TextLabel::TextLabel(const UIString& text, const GlobCreationInfo& info) : Glob(info), text_(text)
{
}

TextLabel::~TextLabel() = default;

void TextLabel::setText(const UIString& text)
{
   text_ = text;
   redraw();
}
