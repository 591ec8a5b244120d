#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"

// A line of text that the user cannot change; the text may be marked up (see
// HTMLRenderer::isMarkedUp), and then shows its paragraphs and styled runs.
class TOOLKIT_API TextLabel : public Glob
{
public:
   TextLabel(const UIString& text, const GlobCreationInfo& info);
   ~TextLabel() override;

   const UIString& getText() const { return text_; }
   void setText(const UIString& text);
   // The text at the top left, broken into lines to the width (marked up: its paragraphs and
   // styled runs); a single line is centred in height.
   void draw() override;

private:
   UIString text_;
};
