#include "outside/toolkit/TitleButton.h"

TitleButton::TitleButton(const UIString& title, const UIString& label, const GlobCreationInfo& info)
   : Button(label, info), title_(title)
{
}

TitleButton::~TitleButton() = default;
