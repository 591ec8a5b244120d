#pragma once

#include "OS/LightweightString.h"
#include "OS/NormalisedRGB.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/UifStd.h"

#include <vector>

class Glob;
class iFont;

// The small HTML subset that labels may carry: paragraphs (<p>, <br>) of runs of text whose
// style changes at <b>, <i>, <u> and <font color="#rrggbb"> tags. Other tags are skipped.
class TOOLKIT_API HTMLRenderer
{
public:
   enum eStyle
   {
      eBold = 1,
      eItalic = 2,
      eUnderline = 4
   };
   struct Run
   {
      LightweightString<wchar_t> text;
      NormalisedRGB colour;
      int style = 0;
   };
   struct Paragraph
   {
      std::vector<Run> runs;
   };
   using Document = std::vector<Paragraph>;
   // One line of laid-out paragraphs: the parts of runs it shows, left to right.
   using Line = std::vector<Run>;

   // Whether the text is HTML: it begins, after blanks, with "<html" (any case).
   static bool isHTML(const LightweightString<wchar_t>& text);
   // Whether the text is marked up: a document, paragraphs as the editor's HTML helpers
   // make them (the first beginning "<p>"), or a text holding their colour tags
   // ("<colour=name>", HTMLUtils::addColourTags).
   static bool isMarkedUp(const LightweightString<wchar_t>& text);
   // The paragraphs of the text, unstyled text in the scheme's normal text colour. Entities
   // &lt; &gt; &amp; &quot; &nbsp; are decoded. Empty paragraphs are dropped.
   static Document parse(const LightweightString<wchar_t>& text, const Palette& scheme);
   // The same with unstyled text in `plain` (a tip's text colour, say).
   static Document parse(const LightweightString<wchar_t>& text, const Palette& scheme, const NormalisedRGB& plain);

   // The lines the paragraphs take in the font at `width` pixels: each paragraph starts a
   // line, and a run that does not fit beside the runs before it breaks between words (a word
   // wider than the width alone between characters).
   static std::vector<Line> layout(const Document& paragraphs, int width, const Zb::Ptr<iFont>& font);
   // The number of lines of layout in the toolkit's default font; at least 1.
   static int calcNumDisplayLines(const Document& paragraphs, int width);
   // The width of the widest paragraph on one line, in the default font.
   static int calcMaxWidth(const Document& paragraphs);
   // Draws the paragraphs laid out at the width of [x0, x1), in the default font, the first
   // line's top at `top` (own coordinates, y up); runs in their colours and styles, each
   // part elided where it would pass x1. Lines below `bottom` are left out.
   static void render(Glob& glob, const Document& paragraphs, int x0, int x1, int top, int bottom);
   // Draws at most `count` of the lines, a line height of the font apart, the first one's top
   // at `top`.
   static void drawLines(Glob& glob, const std::vector<Line>& lines, size_t count, int x0, int x1, int top,
                         const Zb::Ptr<iFont>& font);
   // Draws one line's runs left to right from x0, each part elided where it would pass x1, at
   // y: the text's top for alignY 1, its baseline for 0.
   static void drawLine(Glob& glob, const Line& line, int x0, int x1, int y, int alignY, const Zb::Ptr<iFont>& font);
   // Marked-up text as its words, the paragraphs joined by `separator`; any other text as it
   // is.
   static LightweightString<wchar_t> plainText(const LightweightString<wchar_t>& text, const wchar_t* separator);
};
