#pragma once

#include "OS/LightweightString.h"
#include "OS/NormalisedRGB.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/UifStd.h"

#include <vector>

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

   // Whether the text is HTML: it begins, after blanks, with "<html" (any case).
   static bool isHTML(const LightweightString<wchar_t>& text);
   // The paragraphs of the text, unstyled text in the scheme's normal text colour. Entities
   // &lt; &gt; &amp; &quot; &nbsp; are decoded. Empty paragraphs are dropped.
   static Document parse(const LightweightString<wchar_t>& text, const Palette& scheme);
   // Marked-up text (a document, or paragraphs as the editor's HTML helpers make them, the
   // first beginning "<p>") as its words, the paragraphs joined by `separator`; any other text
   // as it is.
   static LightweightString<wchar_t> plainText(const LightweightString<wchar_t>& text, const wchar_t* separator);
};
