#include "outside/toolkit/TipWindowBase.h"

#include "outside/toolkit/ZbToolTip.h"

TipWindowBase::TipWindowBase(const LightweightString<wchar_t>& text, const GlobCreationInfo& info)
   : Glob(info), text_(text)
{
}

TipWindowBase::~TipWindowBase() = default;

void TipWindowBase::draw()
{
   ZbToolTip::drawTip(*this, text_);
}
