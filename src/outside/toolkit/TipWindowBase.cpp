#include "outside/toolkit/TipWindowBase.h"

TipWindowBase::TipWindowBase(const LightweightString<wchar_t>& text, const GlobCreationInfo& info)
   : Glob(info), text_(text)
{
}

TipWindowBase::~TipWindowBase() = default;
