#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// The title bar of a panel: a line of text.
class TOOLKIT_API TitleGlob : public Glob
{
public:
   TitleGlob(const LightweightString<wchar_t>& title, const GlobCreationInfo& info);
   ~TitleGlob() override;

   const LightweightString<wchar_t>& getTitle() const { return title_; }
   // The title band with the title at its left.
   void draw() override;

private:
   LightweightString<wchar_t> title_;
};
