#include "outside/toolkit/TitleGlob.h"

TitleGlob::TitleGlob(const LightweightString<wchar_t>& title, const GlobCreationInfo& info) : Glob(info), title_(title)
{
}

TitleGlob::~TitleGlob() = default;

void TitleGlob::setTitle(const LightweightString<wchar_t>& title)
{
   title_ = title;
   redraw();
}
