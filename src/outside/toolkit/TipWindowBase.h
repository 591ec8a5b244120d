#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// A transient window that shows a tip text near the pointer.
class TOOLKIT_API TipWindowBase : public Glob
{
public:
   TipWindowBase(const LightweightString<wchar_t>& text, const GlobCreationInfo& info);
   ~TipWindowBase() override;

   const LightweightString<wchar_t>& getText() const { return text_; }
   void draw() override;

private:
   LightweightString<wchar_t> text_;
};
