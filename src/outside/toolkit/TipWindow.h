#pragma once

#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/HTMLRenderer.h"
#include "outside/toolkit/TipWindowBase.h"

// A tip beside something on the screen: its text (plain, line feeds kept, or marked up) in
// the tip colours inside a frame, sized to the text and wrapped at a status message's
// default width. Placed by its maker (TipWindowBase::calcPosition). Idstring "TipWindow".
class TOOLKIT_API TipWindow : public TipWindowBase
{
public:
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      // The text, the side of what it describes (eWidgetRelativity) and the room between
      // the frame and the text on every side.
      InitArgs(const UIString& text, int relativity, int padding);
      UIString text;
      int relativity = 4;
      int padding = 0;
      // The frame's thickness: half a widget gap.
      uint16_t border = 0;
      HTMLRenderer::Document paragraphs;
   };

   explicit TipWindow(const InitArgs& args);
   ~TipWindow() override;

   // The paragraphs of a text as a tip shows them: line feeds as line breaks, plain text in
   // the tip's text colour.
   static HTMLRenderer::Document makeParagraphs(const LightweightString<wchar_t>& text);
   // The size of a box showing the paragraphs `padding` pixels inside its edges: a status
   // message's default width, or the width of its one line when it has only one.
   static XY<int> calcSize(const HTMLRenderer::Document& paragraphs, int padding);
   // Draws such a box over the whole widget: the tip background, the paragraphs and a frame
   // of `border` pixels in the tip's text colour.
   static void drawBox(Glob& glob, const HTMLRenderer::Document& paragraphs, int padding, int border);

   const HTMLRenderer::Document& getParagraphs() const { return paragraphs_; }
   int getRelativity() const { return relativity_; }
   void draw() override;

private:
   HTMLRenderer::Document paragraphs_;
   int relativity_;
   int padding_;
   int border_;
};
